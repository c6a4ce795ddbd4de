#pragma once
// The pop-effect canvas: renders the model's preset over the photo into `canvas` (the photo's
// full size) and shows a copy of it; zooming is the container's. The `none` preset copies the
// photo unchanged. `canvas` is brought up to date on every draw, laid out or not, so a save
// always reads the current effect; presenting waits for the first layout and a drawable.

#include "effects/BasicDrawer.h"
#include "effects/BasicRenderingCanvas.h"
#include "effects/PhotoPopDrawer.h"
#include "effects/PhotoPopProjectModel.h"

#include <memory>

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
    platform::graphics::ImagePtr renderedImage() const;

    // Effect renders so far (tests count them).
    int renderCount = 0;
};

} // namespace tintora
