/*
 * Sends one saturation value to the shader and skips the pass at exactly 1.
 */
#include "platform/gl/filters/SaturationFilter.h"

namespace platform::gl {

SaturationFilter::SaturationFilter()
    : ShaderFilter("saturation"), m_uniform(declareUniform<FilterUniform::Kind::Float>("saturation")) {
    // Seeds the uniform with the default, so a filter never adjusted still has a value.
    setUniform(m_uniform, m_value);
}

void SaturationFilter::setSaturation(float value) {
    m_value = value;
    setUniform(m_uniform, value);
}

bool SaturationFilter::passesThrough(const FilterFrame&) const {
    return m_value == 1.0f;
}

} // namespace platform::gl
