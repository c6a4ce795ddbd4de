#include "platform/gl/filters/HighlightShadowFilter.h"

namespace platform::gl {

HighlightShadowFilter::HighlightShadowFilter() : ShaderFilter("highlightShadow") {
    setFloatUniform("shadows", 0.0f);
    setFloatUniform("highlights", 1.0f);
}

void HighlightShadowFilter::setShadows(float value) {
    m_shadows = value;
    setFloatUniform("shadows", value);
}

void HighlightShadowFilter::setHighlights(float value) {
    m_highlights = value;
    setFloatUniform("highlights", value);
}

bool HighlightShadowFilter::passesThrough(const FilterFrame&) const {
    return m_shadows.load() == 0.0f && m_highlights.load() == 1.0f;
}

} // namespace platform::gl
