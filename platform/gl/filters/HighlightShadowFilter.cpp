/*
 * Turns the two settings into exponents for the shader as they are set, so drawing does no
 * arithmetic for them.
 */
#include "platform/gl/filters/HighlightShadowFilter.h"

namespace platform::gl {

HighlightShadowFilter::HighlightShadowFilter()
    : ShaderFilter("highlightShadow"),
      m_shadowExponent(declareUniform<FilterUniform::Kind::Float>("shadowExponent")),
      m_highlightExponent(declareUniform<FilterUniform::Kind::Float>("highlightExponent")) {
    // Gives the uniforms their values for the defaults.
    setShadows(m_shadows);
    setHighlights(m_highlights);
}

void HighlightShadowFilter::setShadows(float value) {
    m_shadows = value;
    // 0 gives exponent 1 (no change), 1 gives 0.5.
    setUniform(m_shadowExponent, 1.0f / (value + 1.0f));
}

void HighlightShadowFilter::setHighlights(float value) {
    m_highlights = value;
    // 1 gives exponent 1 (no change), 0 gives 0.5.
    setUniform(m_highlightExponent, 1.0f / (2.0f - value));
}

bool HighlightShadowFilter::passesThrough(const FilterFrame&) const {
    return m_shadows.load() == 0.0f && m_highlights.load() == 1.0f;
}

} // namespace platform::gl
