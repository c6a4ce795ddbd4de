#pragma once
// RGB: multiplies red, green and blue by their own factors (1 changes nothing). The formula
// is in resources/shaders/filters/rgb.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class RGBFilter : public ShaderFilter {
public:
    RGBFilter();
    float red() const { return m_red; }
    float green() const { return m_green; }
    float blue() const { return m_blue; }
    void setRed(float value);
    void setGreen(float value);
    void setBlue(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    void writeFactors();
    std::atomic<float> m_red{1.0f};
    std::atomic<float> m_green{1.0f};
    std::atomic<float> m_blue{1.0f};
    Vec3Uniform m_factors;
};

} // namespace platform::gl
