#pragma once
// Turns the alignment names of the shape templates into alignment numbers (0 top left …
// 8 bottom right; the centre, 4, for anything else) and gives the padding triple of a
// cell that has no padding dictionary (none: the canvas then uses 1.0, 1.0 and the centre).

#include <cstdint>
#include <optional>
#include <string>

namespace tintora {

enum ShapeCellAlignment : std::int64_t {
    ShapeCellAlignmentTopLeft = 0,
    ShapeCellAlignmentTopCenter = 1,
    ShapeCellAlignmentTopRight = 2,
    ShapeCellAlignmentCenterLeft = 3,
    ShapeCellAlignmentCenter = 4,
    ShapeCellAlignmentCenterRight = 5,
    ShapeCellAlignmentBottomLeft = 6,
    ShapeCellAlignmentBottomCenter = 7,
    ShapeCellAlignmentBottomRight = 8,
};

// Horizontal factor, vertical factor, alignment number.
struct ShapeCellPaddingTriple {
    double scaleFactorX = 1.0;
    double scaleFactorY = 1.0;
    std::int64_t alignment = ShapeCellAlignmentCenter;
};

class ShapeCellViewPaddingInfo {
public:
    static std::int64_t getAlignmentNoFor(const std::optional<std::string>& name);
    static std::optional<ShapeCellPaddingTriple> getScaleFactorsForShapeType(std::int64_t shapeIndex,
                                                                             std::int64_t cellIndex);
};

} // namespace tintora
