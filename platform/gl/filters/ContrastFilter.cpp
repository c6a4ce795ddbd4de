#include "platform/gl/filters/ContrastFilter.h"

namespace platform::gl {

ContrastFilter::ContrastFilter() : ShaderFilter("contrast") {
    setFloatUniform("contrast", m_value);
}

void ContrastFilter::setContrast(float value) {
    m_value = value;
    setFloatUniform("contrast", value);
}

bool ContrastFilter::passesThrough(const FilterFrame&) const {
    return m_value == 1.0f;
}

} // namespace platform::gl
