#include "platform/gl/filters/BrightnessFilter.h"

namespace platform::gl {

BrightnessFilter::BrightnessFilter() : ShaderFilter("brightness") {
    setFloatUniform("brightness", m_value);
}

void BrightnessFilter::setBrightness(float value) {
    m_value = value;
    setFloatUniform("brightness", value);
}

bool BrightnessFilter::passesThrough(const FilterFrame&) const {
    return m_value == 0.0f;
}

} // namespace platform::gl
