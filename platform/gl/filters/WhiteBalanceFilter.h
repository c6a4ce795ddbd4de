#pragma once
// White balance: a colour temperature in kelvin (5000 neutral; lower is cooler, higher
// warmer) and a tint (-100 to 100; it moves colours along the Q axis of YIQ). 5000 and 0
// change nothing. The formula is in resources/shaders/filters/whiteBalance.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class WhiteBalanceFilter : public ShaderFilter {
public:
    WhiteBalanceFilter();
    float temperature() const { return m_temperature; }
    void setTemperature(float kelvin);
    float tint() const { return m_tint; }
    void setTint(float tint);

    // The warmth factor the shader mixes by for a temperature in kelvin.
    static float warmthForTemperature(float kelvin);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_temperature{5000.0f};
    std::atomic<float> m_tint{0.0f};
    FloatUniform m_temperatureUniform, m_tintUniform;
};

} // namespace platform::gl
