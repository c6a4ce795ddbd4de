/*
 * Converts colours between RGB components, hue/saturation/brightness and hex text, and builds
 * pattern colours from an image. Parsed hex digits become fractions of 255 through fromBytes;
 * hexString goes the other way but drops alpha. A pattern colour carries both its image and
 * averaged components, and equality compares both.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace platform::graphics {

Color Color::fromHSB(double h, double s, double v, double a) {
    // Hue wraps by whole turns: -0.25 becomes 0.75, so hh is 4.5, sector 4 with f 0.5, and full s
    // and v give (0.5, 0, 1).
    h = h - std::floor(h);
    s = std::clamp(s, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    if (s == 0) return Color(v, v, v, a);
    double hh = h * 6.0;
    // A tiny negative hue can round to exactly 1 when wrapped, making hh 6; the remainder maps
    // that to sector 0.
    int i = static_cast<int>(std::floor(hh)) % 6;
    double f = hh - std::floor(hh);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return Color(v, t, p, a);
    case 1:
        return Color(q, v, p, a);
    case 2:
        return Color(p, v, t, a);
    case 3:
        return Color(p, q, v, a);
    case 4:
        return Color(t, p, v, a);
    default:
        return Color(v, p, q, a);
    }
}

std::optional<Color> Color::fromHex(const std::string& input) {
    std::string s = input;
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    // Checked before parsing because std::stoi throws on non-digits and accepts a sign or leading
    // space.
    for (char ch : s)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16); };
    return fromBytes(byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 255);
}

HSBA Color::hsb() const {
    double mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    double d = mx - mn;
    HSBA out;
    out.alpha = alpha;
    out.brightness = mx;
    out.saturation = mx > 0 ? d / mx : 0;
    if (d > 0) {
        double h;
        // Adding 6 when green < blue keeps hue from going negative: (1, 0, 0.5) gives -0.5 + 6 =
        // 5.5, hue about 0.917.
        if (mx == red)
            h = (green - blue) / d + (green < blue ? 6 : 0);
        else if (mx == green)
            h = (blue - red) / d + 2;
        else
            h = (red - green) / d + 4;
        out.hue = h / 6.0;
    }
    return out;
}

double Color::whiteLevel() const {
    return (red + green + blue) / 3.0;
}

std::string Color::hexString() const {
    auto b = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    // Six digits and the terminator fit because the clamp holds each component to two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", b(red), b(green), b(blue));
    return buf;
}

Color Color::pattern(std::shared_ptr<const Image> image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return black();
    // The average of the premultiplied pixels, un-premultiplied once at the end.
    double sum[4] = {0, 0, 0, 0};
    const std::uint8_t* p = image->data();
    const std::size_t n = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight();
    for (std::size_t i = 0; i < n; ++i, p += 4)
        for (int k = 0; k < 4; ++k)
            sum[k] += p[k];
    Color c;
    // Dividing by summed alpha also cancels the 0-255 scale; a fully transparent image keeps black
    // components.
    const double a = sum[3];
    if (a > 0) {
        c.blue = sum[0] / a;
        c.green = sum[1] / a;
        c.red = sum[2] / a;
    }
    c.alpha = 1.0;
    c.m_pattern = std::move(image);
    return c;
}

bool Color::operator==(const Color& o) const {
    constexpr double eps = 1e-9;
    // Images compare by pointer, so separately loaded copies of one picture make unequal colours.
    if (m_pattern != o.m_pattern) return false;
    return std::fabs(red - o.red) < eps && std::fabs(green - o.green) < eps &&
           std::fabs(blue - o.blue) < eps && std::fabs(alpha - o.alpha) < eps;
}

} // namespace platform::graphics
