#pragma once
// Contrast around mid-grey: 1 changes nothing.
// The formula is in resources/shaders/filters/contrast.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class ContrastFilter : public ShaderFilter {
public:
    ContrastFilter();
    float contrast() const { return m_value; }
    void setContrast(float value);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;

private:
    std::atomic<float> m_value{1.0f};
    FloatUniform m_uniform;
};

} // namespace platform::gl
