#include "platform/gl/filters/ExposureFilter.h"

namespace platform::gl {

ExposureFilter::ExposureFilter() : ShaderFilter("exposure") {
    setFloatUniform("exposure", m_value);
}

void ExposureFilter::setExposure(float value) {
    m_value = value;
    setFloatUniform("exposure", value);
}

bool ExposureFilter::passesThrough(const FilterFrame&) const {
    return m_value == 0.0f;
}

} // namespace platform::gl
