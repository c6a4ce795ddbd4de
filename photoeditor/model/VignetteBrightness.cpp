/*
 * Fills a new VignetteBrightness with its arguments, unclamped. The vignette tool passes -100 and
 * 100 as the range, which is the slider's scale, while value holds position / 100.
 */
#include "photoeditor/model/VignetteBrightness.h"

namespace tintora {

std::shared_ptr<VignetteBrightness> VignetteBrightness::initWithType(std::int64_t type, double value,
                                                                     double minValue, double maxValue,
                                                                     platform::graphics::Rect circleFrame) {
    auto v = std::make_shared<VignetteBrightness>();
    v->type = type;
    v->value = value;
    v->minValue = minValue;
    v->maxValue = maxValue;
    v->circleFrame = circleFrame;
    return v;
}

} // namespace tintora
