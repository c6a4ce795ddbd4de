/*
 * Requests the resize panel sends to its owner; an implementer must provide all four, and ratio is
 * a proportion, not a pixel size.
 */
#pragma once

#include "platform/graphics/Geometry.h"

namespace tintora {

class VRResizeToolPanelDelegate {
public:
    virtual ~VRResizeToolPanelDelegate() = default;
    virtual void imageRotateClockWiseAction() = 0;
    virtual void resetAllAction() = 0;
    virtual void selectedRatioSize(platform::graphics::Size ratio) = 0;
    virtual void skipAction() = 0;
};

} // namespace tintora
