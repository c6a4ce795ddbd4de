/*
 * Keeps the exposure in stops but gives the shader the factor 2^value: 1 becomes 2, -1 becomes
 * 0.5, and the neutral 0 becomes 1.
 */
#include "platform/gl/filters/ExposureFilter.h"

#include <cmath>

namespace platform::gl {

ExposureFilter::ExposureFilter()
    : ShaderFilter("exposure"), m_factor(declareUniform<FilterUniform::Kind::Float>("exposureFactor")) {
    setExposure(m_value);
}

void ExposureFilter::setExposure(float value) {
    m_value = value;
    setUniform(m_factor, std::exp2(value));
}

bool ExposureFilter::passesThrough(const FilterFrame&) const {
    return m_value == 0.0f;
}

} // namespace platform::gl
