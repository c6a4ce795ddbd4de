#pragma once
// One face found in a photo.

#include "platform/graphics/Geometry.h"

#include <vector>

namespace platform::ml {

struct FaceObservation {
    // In pixels of the upright photo (its orientation applied), origin top left.
    graphics::Rect bounds;
    // Landmark points in the same coordinates. The app keeps them without reading them, so the
    // cascade detector leaves the set empty.
    std::vector<graphics::Point> landmarks;
};

} // namespace platform::ml
