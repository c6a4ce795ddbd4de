#pragma once
// The pop-effect canvas: renders the model's preset over the photo at the photo's full size
// and shows it; zooming is the container's. The `none` preset copies the photo unchanged.
// Once laid out, a frame renders the preset straight into the drawable (the same pixels a
// render into `canvas` and an exact copy would give, one pass fewer per swatch tap) and
// `canvas` catches up when a save reads it (`renderedImage`); before the first layout, or
// without a drawable, a frame renders into `canvas`. A save always reads the current effect.

#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"
#include "effects/core/PhotoPopDrawer.h"
#include "effects/core/PhotoPopProjectModel.h"

#include <memory>

namespace platform::gpu {
class Drawable;
}

namespace tintora {

class PhotoPopMetalCanvas : public BasicRenderingCanvas {
public:
    explicit PhotoPopMetalCanvas(std::shared_ptr<PhotoPopProjectModel> projectModel);
    std::string className() const override { return "PhotoPopMetalCanvas"; }

    RenderingResources& renderingResources = RenderingResources::shared();
    std::shared_ptr<PhotoPopProjectModel> projectModel;
    PhotoPopDrawer photoPopDrawer;
    BasicDrawer basicDrawer;
    std::shared_ptr<platform::gpu::Texture> canvas;

    using BasicRenderingCanvas::draw;
    void draw() override;
    // The current effect at the photo's full size (waits for the GPU).
    platform::graphics::ImagePtr renderedImage();

    // Effect renders so far (tests count them).
    int renderCount = 0;

private:
    // The preset (or the copy, for `none`) into `target`; presents `drawable` when given.
    void renderEffect(const std::shared_ptr<platform::gpu::Texture>& target,
                      const std::shared_ptr<platform::gpu::Drawable>& drawable);
    // Whether frames since the last render into `canvas` went to drawables only.
    bool m_canvasBehind = false;
};

} // namespace tintora
