#include "platform/gl/filters/HueFilter.h"

#include <cmath>

namespace platform::gl {

HueFilter::HueFilter() : ShaderFilter("hue") {
    setFloatUniform("hueAdjust", 0.0f);
}

void HueFilter::setHue(float degrees) {
    m_hue = degrees;
    setFloatUniform("hueAdjust",
                    static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0) * M_PI / 180.0));
}

bool HueFilter::passesThrough(const FilterFrame&) const {
    return std::fmod(static_cast<double>(m_hue.load()), 360.0) == 0.0;
}

} // namespace platform::gl
