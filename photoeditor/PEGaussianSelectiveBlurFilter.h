#pragma once
// The photo editor's lens blur: a filter group that keeps a circle sharp and blurs the
// rest. The group's input goes to a Gaussian blur and to the selective filter's first
// input (the sharp frame); the blur's output goes to the selective filter's second input;
// the selective filter is the terminal filter (its formula is in
// resources/shaders/filters/peSelectiveFocus.fsh). The blur radius and `imageSize` are in
// pixels of the full photo, scaled to the size the chain renders at.

#include "platform/gl/filters/FilterGroup.h"
#include "platform/gl/filters/GaussianBlurFilter.h"
#include "platform/gl/filters/TwoInputShaderFilter.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <mutex>

namespace tintora {

class PEGaussianSelectiveBlurFilter : public platform::gl::FilterGroup {
public:
    // Makes the two member filters and links them.
    static std::shared_ptr<PEGaussianSelectiveBlurFilter> create();

    std::shared_ptr<platform::gl::GaussianBlurFilter> blurFilter;
    std::shared_ptr<platform::gl::TwoInputShaderFilter> selectiveFocusFilter;

    double blurRadiusInPixels() const;
    void setBlurRadiusInPixels(double radius);
    platform::graphics::Point excludeCirclePoint() const;
    void setExcludeCirclePoint(platform::graphics::Point point);
    double excludeCircleRadius() const;
    void setExcludeCircleRadius(double radius);
    double excludeBlurSize() const;
    void setExcludeBlurSize(double size);
    double aspectRatio() const;
    void setAspectRatio(double ratio);
    bool hasOverriddenAspectRatio() const;
    platform::graphics::Size imageSize() const;
    void setImageSize(platform::graphics::Size size);

protected:
    void inputSizeChanged(int width, int height) override;

private:
    void writeAspectRatio(double ratio);
    mutable std::mutex m_mutex;
    platform::graphics::Point m_point{0.5, 0.5};
    double m_radius = 0.1875;
    double m_blurSize = 0.09375;
    double m_aspectRatio = 1;
    bool m_overridden = false;
};

} // namespace tintora
