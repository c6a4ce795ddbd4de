/*
 * Fills a new LensBlurControl with its arguments as they come, without clamping value to the
 * slider range; excludeBlurSize and blurRadiusInPixels keep their zero defaults.
 */
#include "photoeditor/model/LensBlurControl.h"

namespace tintora {

std::shared_ptr<LensBlurControl> LensBlurControl::initWithType(std::int64_t type, double value,
                                                               double minValue, double maxValue,
                                                               platform::graphics::Rect circleFrame) {
    auto c = std::make_shared<LensBlurControl>();
    c->type = type;
    c->value = value;
    c->sliderMinValue = minValue;
    c->sliderMaxValue = maxValue;
    c->circleFrame = circleFrame;
    return c;
}

} // namespace tintora
