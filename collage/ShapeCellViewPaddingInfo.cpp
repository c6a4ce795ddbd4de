/*
 * Maps alignment names to numbers by their place in a fixed table, and reports no padding triple
 * whatever shape and cell are asked for.
 */
#include "collage/ShapeCellViewPaddingInfo.h"

namespace tintora {

std::int64_t ShapeCellViewPaddingInfo::getAlignmentNoFor(const std::optional<std::string>& name) {
    // The index is the returned number, so the order must match the ShapeCellAlignment enum:
    // "ShapeCellAlignmentBottomLeft" sits at 6.
    static const char* const kNames[9] = {
        "ShapeCellAlignmentTopLeft",    "ShapeCellAlignmentTopCenter",    "ShapeCellAlignmentTopRight",
        "ShapeCellAlignmentCenterLeft", "ShapeCellAlignmentCenter",       "ShapeCellAlignmentCenterRight",
        "ShapeCellAlignmentBottomLeft", "ShapeCellAlignmentBottomCenter", "ShapeCellAlignmentBottomRight"};
    if (!name) return ShapeCellAlignmentCenter;
    // The match is exact, including case.
    for (std::int64_t i = 0; i < 9; ++i)
        if (*name == kNames[i]) return i;
    return ShapeCellAlignmentCenter;
}

std::optional<ShapeCellPaddingTriple> ShapeCellViewPaddingInfo::getScaleFactorsForShapeType(std::int64_t,
                                                                                            std::int64_t) {
    return std::nullopt;
}

} // namespace tintora
