#pragma once
// Saturation: 0 gives grey, 1 changes nothing, 2 doubles the colourfulness.
// The formula is in resources/shaders/filters/saturation.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class SaturationFilter : public ShaderFilter {
public:
    SaturationFilter();
    float saturation() const { return m_value; }
    void setSaturation(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_value{1.0f};
    FloatUniform m_uniform;
};

} // namespace platform::gl
