/*
 * Sends each new brightness to the shader uniform unclamped and reports a pass-through only at
 * exactly 0, the value a new filter starts with.
 */
#include "platform/gl/filters/BrightnessFilter.h"

namespace platform::gl {

BrightnessFilter::BrightnessFilter()
    : ShaderFilter("brightness"), m_uniform(declareUniform<FilterUniform::Kind::Float>("brightness")) {
    setUniform(m_uniform, m_value);
}

void BrightnessFilter::setBrightness(float value) {
    m_value = value;
    setUniform(m_uniform, value);
}

bool BrightnessFilter::passesThrough(const FilterFrame&) const {
    return m_value == 0.0f;
}

} // namespace platform::gl
