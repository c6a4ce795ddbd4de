#pragma once
// One element of a shape cell's outline, in percent of the canvas: a line (start, end),
// a cubic curve (start, end, first and second control point), a quadratic curve (start,
// end, control point) or an oval inscribed in a rectangle. An element of another kind
// draws nothing.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace tintora {

enum ShapePathType : std::uint32_t {
    ShapePathTypeNone = 0,
    ShapePathTypeLine = 1,
    ShapePathTypeCurve = 2,
    ShapePathTypeQuadCurve = 3,
    ShapePathTypeArc = 4,
};

class SinglePath {
public:
    std::vector<platform::graphics::Point> arrPoints;
    std::uint32_t pathType = ShapePathTypeNone;
    platform::graphics::Rect circleRect;

    void addPointsForSinglePath(std::vector<platform::graphics::Point> points, std::uint32_t type) {
        arrPoints = std::move(points);
        pathType = type;
    }
    void addArcsForSinglePath(const platform::graphics::Rect& rect, std::uint32_t type) {
        circleRect = rect;
        pathType = type;
    }
    const std::vector<platform::graphics::Point>& getPointsForSinglePath() const { return arrPoints; }
    std::uint32_t getPathType() const { return pathType; }
    platform::graphics::Rect getCircleRectForSinglePath() const { return circleRect; }
};

} // namespace tintora
