#pragma once
// Sharpen: each pixel against its four neighbours, rgb' = c (1 + 4k) - k (sum of the
// neighbours), k = sharpness (negative values soften); edge pixels repeat beyond the edge.
// 0 changes nothing. The formula is in resources/shaders/filters/sharpen.fsh.

#include "platform/gl/filters/ShaderFilter.h"

#include <atomic>

namespace platform::gl {

class SharpenFilter : public ShaderFilter {
public:
    SharpenFilter();
    float sharpness() const { return m_sharpness; }
    void setSharpness(float sharpness);

protected:
    bool isPerPixel() const override { return true; }
    bool readsNeighbours() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;
    void willDraw(const FilterFrame& input) override;

private:
    std::atomic<float> m_sharpness{0.0f};
    FloatUniform m_sharpnessUniform;
    Vec2Uniform m_texelSize;
};

} // namespace platform::gl
