#include "platform/gl/filters/SharpenFilter.h"

namespace platform::gl {

SharpenFilter::SharpenFilter() : ShaderFilter("sharpen") {
    setFloatUniform("sharpness", 0.0f);
}

void SharpenFilter::setSharpness(float sharpness) {
    m_sharpness = sharpness;
    setFloatUniform("sharpness", sharpness);
}

bool SharpenFilter::passesThrough(const FilterFrame&) const {
    return m_sharpness.load() == 0.0f;
}

void SharpenFilter::willDraw(const FilterFrame& input) {
    writeUniform("texelSize", {1.0f / static_cast<float>(input.framebuffer->width()),
                               1.0f / static_cast<float>(input.framebuffer->height())});
}

} // namespace platform::gl
