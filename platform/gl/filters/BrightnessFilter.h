#pragma once
// Brightness: adds the value to red, green and blue (-1 to 1; 0 changes nothing).
// The formula is in resources/shaders/filters/brightness.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class BrightnessFilter : public ShaderFilter {
public:
    BrightnessFilter();
    float brightness() const { return m_value; }
    void setBrightness(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_value{0.0f};
    FloatUniform m_uniform;
};

} // namespace platform::gl
