#pragma once
// Hue: turns every colour's hue by an angle in degrees (a rotation of the chroma in YIQ).
// At 0 (or a whole turn) the frame is handed on unchanged, since the colour round trip is
// only nearly exact. The formula is in resources/shaders/filters/hue.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class HueFilter : public ShaderFilter {
public:
    HueFilter();
    float hue() const { return m_hue; }
    void setHue(float degrees);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_hue{0.0f};
    Vec2Uniform m_rotation;
};

} // namespace platform::gl
