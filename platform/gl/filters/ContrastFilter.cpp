/*
 * Copies each new contrast into the shader uniform as given; only exactly 1, the starting value,
 * counts as a pass-through.
 */
#include "platform/gl/filters/ContrastFilter.h"

namespace platform::gl {

ContrastFilter::ContrastFilter()
    : ShaderFilter("contrast"), m_uniform(declareUniform<FilterUniform::Kind::Float>("contrast")) {
    setUniform(m_uniform, m_value);
}

void ContrastFilter::setContrast(float value) {
    m_value = value;
    setUniform(m_uniform, value);
}

bool ContrastFilter::passesThrough(const FilterFrame&) const {
    return m_value == 1.0f;
}

} // namespace platform::gl
