#include "platform/gl/filters/SaturationFilter.h"

namespace platform::gl {

SaturationFilter::SaturationFilter() : ShaderFilter("saturation") {
    setFloatUniform("saturation", m_value);
}

void SaturationFilter::setSaturation(float value) {
    m_value = value;
    setFloatUniform("saturation", value);
}

bool SaturationFilter::passesThrough(const FilterFrame&) const {
    return m_value == 1.0f;
}

} // namespace platform::gl
