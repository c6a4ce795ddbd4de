#pragma once
// One vignette control of the photo editor: its kind, value and range, and the on-screen
// circle that edits it.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace tintora {

class VignetteBrightness {
public:
    std::int64_t type = 0;
    double value = 0;
    double minValue = 0;
    double maxValue = 0;
    platform::graphics::Rect circleFrame;

    static std::shared_ptr<VignetteBrightness> initWithType(std::int64_t type, double value, double minValue,
                                                            double maxValue,
                                                            platform::graphics::Rect circleFrame);
};

} // namespace tintora
