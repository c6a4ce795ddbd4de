#pragma once
// The platform's text forms of geometry values, used in stored projects and settings:
// rect "{{x, y}, {w, h}}", size "{w, h}", point "{x, y}", insets "{top, left, bottom, right}"
// and transform "[a, b, c, d, tx, ty]". Numbers are written in the shortest form that reads
// back to the same double, so every value survives a round trip exactly. Readers are lenient
// like the platform's: they take the numbers in order and anything missing or malformed
// reads as zero.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <string_view>

namespace platform::graphics {

class GeometryStrings {
public:
    static std::string fromNumber(double v);
    static std::string fromPoint(const Point& p);
    static std::string fromSize(const Size& s);
    static std::string fromRect(const Rect& r);
    static std::string fromEdgeInsets(const EdgeInsets& e);
    static std::string fromTransform(const AffineTransform& t);

    static Point pointFrom(std::string_view s);
    static Size sizeFrom(std::string_view s);
    static Rect rectFrom(std::string_view s);
    static EdgeInsets edgeInsetsFrom(std::string_view s);
    static AffineTransform transformFrom(std::string_view s);
};

} // namespace platform::graphics
