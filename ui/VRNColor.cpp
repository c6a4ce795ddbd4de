/*
 * Turns text, pixels and random numbers into colours and judges how light a colour is. Nothing is
 * kept between calls except the random engine, one per thread, so the calls need no order. Colours
 * hold fractions of 1, so byte values are divided by 255 on the way in.
 */
#include "ui/VRNColor.h"

#include <cctype>
#include <cmath>
#include <random>

namespace tintora {

using platform::graphics::Color;

std::uint32_t VRNColor::scanHexInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    std::uint64_t value = 0;
    bool any = false;
    // Stops at the first character that is not a hexadecimal digit, so "#FF8000" gives 0 and "12
    // 34" gives 0x12.
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        any = true;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull; // the scanner saturates on overflow
    }
    return any ? static_cast<std::uint32_t>(value) : 0;
}

Color VRNColor::colorWithHexaValue(const std::string& text, double alpha) {
    std::uint32_t v = scanHexInt(text);
    // 0xFF8000 gives red 1, green 128/255 and blue 0; bits above 23 are ignored, so opacity comes
    // only from alpha.
    return Color(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, alpha);
}

Color VRNColor::randomColor() {
    static thread_local std::mt19937 engine{std::random_device{}()};
    auto channel = [] { return static_cast<double>(engine() % 255 + 1) / 255.0; };
    double r = channel(), g = channel(), b = channel();
    return Color(r, g, b, 1.0);
}

std::optional<Color> VRNColor::colorWithImage(const platform::graphics::Image& image, long x, long y) {
    if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight()) return std::nullopt;
    const std::uint8_t* px =
        image.data() + static_cast<std::size_t>(y) * image.stride() + static_cast<std::size_t>(x) * 4;
    // Stored premultiplied BGRA; the colour is given straight.
    double a = px[3] / 255.0;
    // Keeps the division below from meeting a zero alpha. A stored 64 with alpha 128 gives 0.5,
    // and the cap at 1 holds a channel stored larger than its alpha.
    if (a == 0) return Color(0, 0, 0, 0);
    auto straight = [a](std::uint8_t c) { return std::min(1.0, c / 255.0 / a); };
    return Color(straight(px[2]), straight(px[1]), straight(px[0]), a);
}

Color VRNColor::vrnBinaryInvertColorFromColor(const Color& color) {
    // Yellow scores about 226 and gets black; pure red scores about 76 and gets white.
    double sum = 0.299 * color.red * 255 + 0.587 * color.green * 255 + 0.114 * color.blue * 255;
    return sum > 186 ? Color::black() : Color::white();
}

double VRNColor::getLuminanceFromColor(const Color& color) {
    // Undoes the sRGB curve before the channels are weighted; black gives 0 and white 1.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

} // namespace tintora

namespace tintora {

platform::graphics::Color VRNColor::maskColor() {
    return platform::graphics::Color(0, 0, 0, 0.3);
}

platform::graphics::Color VRNColor::cropLineColor() {
    return platform::graphics::Color(1, 1, 1, 1);
}

platform::graphics::Color VRNColor::cropHandlerColor() {
    return platform::graphics::Color::white();
}

platform::graphics::Color VRNColor::gridLineColor() {
    return platform::graphics::Color(0.52, 0.48, 0.47, 0.8);
}

} // namespace tintora
