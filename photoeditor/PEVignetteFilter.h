#pragma once
// The photo editor's vignette filter: brightens or darkens the photo inside and outside a
// circle (the formula is in resources/shaders/filters/peVignette.fsh). The chain holds two:
// the vignette tool's and the lens blur's darkening. Every property but the colour (which
// the formula does not use) writes its uniform;
// `imageSize` and `vignetteStart` are in pixels of the full photo and are scaled to the
// size the chain renders at.

#include "platform/gl/filters/ShaderFilter.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <mutex>

namespace tintora {

class PEVignetteFilter : public platform::gl::ShaderFilter {
public:
    PEVignetteFilter();

    platform::graphics::Point vignetteCenter() const;
    void setVignetteCenter(platform::graphics::Point center);
    std::array<float, 3> vignetteColor() const;
    void setVignetteColor(const std::array<float, 3>& color);
    double vignetteStart() const;
    void setVignetteStart(double start);
    double vignetteEnd() const;
    void setVignetteEnd(double end);
    double innerBrightness() const;
    void setInnerBrightness(double value);
    double outerBrightness() const;
    void setOuterBrightness(double value);
    platform::graphics::Size imageSize() const;
    void setImageSize(platform::graphics::Size size);

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const platform::gl::FilterFrame& input) const override;
    void willDraw(const platform::gl::FilterFrame& input) override;

private:
    mutable std::mutex m_mutex;
    platform::graphics::Point m_center{0.5, 0.5};
    std::array<float, 3> m_color{0, 0, 0};
    double m_start = 0.5;
    double m_end = 0.25;
    double m_inner = 0;
    double m_outer = 0;
    platform::graphics::Size m_imageSize{1, 1};
    platform::gl::Vec2Uniform m_centerUniform;
    platform::gl::FloatUniform m_startUniform, m_endUniform, m_innerUniform, m_outerUniform, m_widthUniform,
        m_heightUniform;
};

} // namespace tintora
