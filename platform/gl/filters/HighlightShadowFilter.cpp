#include "platform/gl/filters/HighlightShadowFilter.h"

namespace platform::gl {

HighlightShadowFilter::HighlightShadowFilter() : ShaderFilter("highlightShadow") {
    setShadows(m_shadows);
    setHighlights(m_highlights);
}

void HighlightShadowFilter::setShadows(float value) {
    m_shadows = value;
    setFloatUniform("shadowExponent", 1.0f / (value + 1.0f));
}

void HighlightShadowFilter::setHighlights(float value) {
    m_highlights = value;
    setFloatUniform("highlightExponent", 1.0f / (2.0f - value));
}

bool HighlightShadowFilter::passesThrough(const FilterFrame&) const {
    return m_shadows.load() == 0.0f && m_highlights.load() == 1.0f;
}

} // namespace platform::gl
