#pragma once
// One lens-blur control of the photo editor: its kind, value, slider range and the
// on-screen circle; the exclusion size and blur radius are working values, never stored.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace tintora {

class LensBlurControl {
public:
    std::int64_t type = 0;
    double value = 0;
    double sliderMinValue = 0;
    double sliderMaxValue = 0;
    platform::graphics::Rect circleFrame;
    double excludeBlurSize = 0;
    double blurRadiusInPixels = 0;

    static std::shared_ptr<LensBlurControl> initWithType(std::int64_t type, double value, double minValue,
                                                         double maxValue,
                                                         platform::graphics::Rect circleFrame);
};

} // namespace tintora
