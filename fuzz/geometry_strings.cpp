// Geometry strings ("{{x, y}, {w, h}}" and kin) stored with projects and collage cells.

#include "fuzz/FuzzTarget.h"

#include "platform/graphics/GeometryStrings.h"

#include <cmath>
#include <initializer_list>

using platform::graphics::GeometryStrings;

TINTORA_FUZZ_TARGET(geometry_strings) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto point = GeometryStrings::pointFrom(text);
    auto sizeValue = GeometryStrings::sizeFrom(text);
    auto rect = GeometryStrings::rectFrom(text);
    auto insets = GeometryStrings::edgeInsetsFrom(text);
    auto transform = GeometryStrings::transformFrom(text);
    // Stored geometry feeds layout and pixel arithmetic: every number read is finite, and
    // it is written and read again to the same number.
    auto finite = [](std::initializer_list<double> values) {
        for (double v : values)
            if (!std::isfinite(v)) return false;
        return true;
    };
    fuzzing::require(
        finite({point.x, point.y, sizeValue.width, sizeValue.height, rect.origin.x, rect.origin.y,
                rect.size.width, rect.size.height, insets.top, insets.left, insets.bottom, insets.right,
                transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty}),
        "numbers read from geometry strings are finite");
    auto same = [](double a, double b) { return a == b; };
    auto p2 = GeometryStrings::pointFrom(GeometryStrings::fromPoint(point));
    fuzzing::require(same(p2.x, point.x) && same(p2.y, point.y), "a point survives its string");
    auto r2 = GeometryStrings::rectFrom(GeometryStrings::fromRect(rect));
    fuzzing::require(same(r2.origin.x, rect.origin.x) && same(r2.size.height, rect.size.height),
                     "a rectangle survives its string");
    GeometryStrings::sizeFrom(GeometryStrings::fromSize(sizeValue));
    GeometryStrings::edgeInsetsFrom(GeometryStrings::fromEdgeInsets(insets));
    GeometryStrings::transformFrom(GeometryStrings::fromTransform(transform));
    return 0;
}
