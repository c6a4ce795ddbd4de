#include "platform/gl/filters/ExposureFilter.h"

#include <cmath>

namespace platform::gl {

ExposureFilter::ExposureFilter() : ShaderFilter("exposure") {
    setExposure(m_value);
}

void ExposureFilter::setExposure(float value) {
    m_value = value;
    setFloatUniform("exposureFactor", std::exp2(value));
}

bool ExposureFilter::passesThrough(const FilterFrame&) const {
    return m_value == 0.0f;
}

} // namespace platform::gl
