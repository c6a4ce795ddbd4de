/*
 * Feeds the sharpen stage: the setter keeps the amount both as an atomic, which the pass-through
 * test reads, and as a uniform for the shader.
 */
#include "platform/gl/filters/SharpenFilter.h"

namespace platform::gl {

SharpenFilter::SharpenFilter()
    : ShaderFilter("sharpen"), m_sharpnessUniform(declareUniform<FilterUniform::Kind::Float>("sharpness")),
      m_texelSize(declareUniform<FilterUniform::Kind::Vec2>("texelSize")) {
    setUniform(m_sharpnessUniform, 0.0f);
}

void SharpenFilter::setSharpness(float sharpness) {
    m_sharpness = sharpness;
    setUniform(m_sharpnessUniform, sharpness);
}

bool SharpenFilter::passesThrough(const FilterFrame&) const {
    return m_sharpness.load() == 0.0f;
}

void SharpenFilter::willDraw(const FilterFrame& input) {
    // One texel in texture coordinates, taken from the frame actually bound: an 800 pixel wide
    // input gives 0.00125.
    writeUniform(m_texelSize, 1.0f / static_cast<float>(input.framebuffer->width()),
                 1.0f / static_cast<float>(input.framebuffer->height()));
}

} // namespace platform::gl
