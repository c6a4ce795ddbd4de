#include "platform/graphics/GeometryStrings.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform::graphics {

namespace {

// Up to N numbers from the text in order; the rest stay zero. Anything that is not a
// number is skipped, so "{{1, 2}, {3, 4}}" and "1 2 3 4" read alike.
template <std::size_t N> std::array<double, N> numbers(std::string_view s) {
    std::array<double, N> out{};
    std::size_t n = 0, i = 0;
    while (i < s.size() && n < N) {
        char c = s[i];
        bool starts = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!starts) {
            ++i;
            continue;
        }
        double v = 0;
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
        if (ec == std::errc()) {
            // "-inf" and "-nan" parse; stored geometry feeds layout and pixel arithmetic, so a
            // number that is not finite reads as zero, like a malformed entry.
            out[n++] = std::isfinite(v) ? v : 0.0;
            i = static_cast<std::size_t>(end - s.data());
        } else if (ec == std::errc::result_out_of_range) {
            ++n; // too large or too small to hold: reads as zero, like a malformed entry
            i = static_cast<std::size_t>(end - s.data());
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace

std::string GeometryStrings::fromNumber(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string GeometryStrings::fromPoint(const Point& p) {
    return "{" + fromNumber(p.x) + ", " + fromNumber(p.y) + "}";
}

std::string GeometryStrings::fromSize(const Size& s) {
    return "{" + fromNumber(s.width) + ", " + fromNumber(s.height) + "}";
}

std::string GeometryStrings::fromRect(const Rect& r) {
    return "{" + fromPoint(r.origin) + ", " + fromSize(r.size) + "}";
}

std::string GeometryStrings::fromEdgeInsets(const EdgeInsets& e) {
    return "{" + fromNumber(e.top) + ", " + fromNumber(e.left) + ", " + fromNumber(e.bottom) + ", " +
           fromNumber(e.right) + "}";
}

std::string GeometryStrings::fromTransform(const AffineTransform& t) {
    return "[" + fromNumber(t.a) + ", " + fromNumber(t.b) + ", " + fromNumber(t.c) + ", " + fromNumber(t.d) +
           ", " + fromNumber(t.tx) + ", " + fromNumber(t.ty) + "]";
}

Point GeometryStrings::pointFrom(std::string_view s) {
    auto v = numbers<2>(s);
    return {v[0], v[1]};
}

Size GeometryStrings::sizeFrom(std::string_view s) {
    auto v = numbers<2>(s);
    return {v[0], v[1]};
}

Rect GeometryStrings::rectFrom(std::string_view s) {
    auto v = numbers<4>(s);
    return Rect(v[0], v[1], v[2], v[3]);
}

EdgeInsets GeometryStrings::edgeInsetsFrom(std::string_view s) {
    auto v = numbers<4>(s);
    return {v[0], v[1], v[2], v[3]};
}

AffineTransform GeometryStrings::transformFrom(std::string_view s) {
    // A string without any number is malformed: zeros, as the platform reads it.
    auto v = numbers<6>(s);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

} // namespace platform::graphics
