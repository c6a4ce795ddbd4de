#pragma once
// The background-blur canvas: a Gaussian blur of the whole photo (sigma = strength x 100,
// clamp edges), composed with the sharp photo where the mask marks the subject, into
// `finalViewTexture` (the photo's full size), then copied to the screen. Blur and compose run
// on every draw, laid out or not, so `finalViewTexture` always holds the current values;
// presenting waits for the first layout and a drawable. Strength 0 copies the photo.

#include "effects/BackgroundBlur.h"
#include "effects/BackgroundBlurProjectModel.h"
#include "effects/BasicDrawer.h"
#include "effects/BasicRenderingCanvas.h"

#include <memory>

namespace platform::gpu {
class GaussianBlur;
}

namespace tintora {

class BackgroundBlurMetalCanvasView : public BasicRenderingCanvas {
public:
    explicit BackgroundBlurMetalCanvasView(std::shared_ptr<BackgroundBlurProjectModel> projectModel);
    ~BackgroundBlurMetalCanvasView() override;
    std::string className() const override { return "BackgroundBlurMetalCanvasView"; }

    const float gaussianMaxValue = 100;
    std::shared_ptr<BackgroundBlurProjectModel> projectModel;
    RenderingResources& resources = RenderingResources::shared();
    BasicDrawer basicDrawer;
    BackgroundBlur backgroundBlur;
    std::shared_ptr<platform::gpu::Texture> blurTexture;
    std::shared_ptr<platform::gpu::Texture> finalViewTexture;

    using BasicRenderingCanvas::draw;
    void draw() override;
    // The composed result at the photo's full size (waits for the GPU).
    platform::graphics::ImagePtr renderedImage() const;

    // Blur-and-compose renders so far (tests count them).
    int renderCount = 0;

private:
    // The filter of the last sigma, kept so that redraws at one strength reuse its scratch.
    std::unique_ptr<platform::gpu::GaussianBlur> m_blur;
};

} // namespace tintora
