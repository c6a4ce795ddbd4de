#pragma once
// Where an overlay sits on a base photo: a rotation (radians, counter-clockwise), a scale and a
// shift in the base canvas's device units (-1..1 across, y up).

#include "effects/core/RenderingResources.h"
#include "platform/graphics/Geometry.h"

namespace tintora {

class TransformationModel {
public:
    TransformationModel() = default;
    virtual ~TransformationModel() = default;

    double rotation = 0;
    platform::graphics::Size scale{1, 1};
    platform::graphics::Size translation{0, 0};

    // The matrix placing the overlay's full quad on the base canvas: aspect fill of the
    // overlay, then rotation in square units, the user's scale and the user's shift.
    // `baseAspect` and `overlayAspect` are width / height.
    virtual Matrix4 transformMatrix(float baseAspect, float overlayAspect) const;
};

} // namespace tintora
