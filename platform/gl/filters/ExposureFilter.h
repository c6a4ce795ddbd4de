#pragma once
// Exposure in stops: each step doubles or halves the light; 0 changes nothing.
// The formula is in resources/shaders/filters/exposure.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class ExposureFilter : public ShaderFilter {
public:
    ExposureFilter();
    float exposure() const { return m_value; }
    void setExposure(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_value{0.0f};
    FloatUniform m_factor;
};

} // namespace platform::gl
