#pragma once
// Highlights and shadows: shadows 0..1 lifts dark tones, highlights 1..0 pulls bright tones
// down; 0 and 1 change nothing, and black stays black. The formula is in
// resources/shaders/filters/highlightShadow.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class HighlightShadowFilter : public ShaderFilter {
public:
    HighlightShadowFilter();
    float shadows() const { return m_shadows; }
    void setShadows(float value);
    float highlights() const { return m_highlights; }
    void setHighlights(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_shadows{0.0f};
    std::atomic<float> m_highlights{1.0f};
    FloatUniform m_shadowExponent, m_highlightExponent;
};

} // namespace platform::gl
