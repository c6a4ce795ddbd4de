#pragma once
// The double-exposure canvas: one frame is four passes, each in its own command buffer on
// the shared queue: the overlay placed on the photo's canvas (TransformDrawer), faded by its
// opacity (BasicDrawer), blended with the subject cut-out (DoubleExpoMetalDrawer, the
// premultiplied screen) into `canvasTexture`, and copied to the drawable.
//
// `canvasTexture` is translucent where neither the subject nor an opaque overlay covers it;
// the canvas shows it over `kBackdrop` (white), and a saved image is that same composite.
// The three textures have the photo's pixel size, are made once with the canvas and never per
// frame; the drawable has one pixel per photo pixel.

#include "effects/BasicDrawer.h"
#include "effects/BasicRenderingCanvas.h"
#include "effects/DoubleExpoMetalDrawer.h"
#include "effects/DoubleExpoModel.h"
#include "effects/TransformDrawer.h"

#include <memory>

namespace tintora {

class DoubleExpoMetalCanvasView : public BasicRenderingCanvas {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;

    explicit DoubleExpoMetalCanvasView(std::shared_ptr<DoubleExpoModel> projectModel);
    std::string className() const override { return "DoubleExpoMetalCanvasView"; }
    void didCreate() override;

    std::shared_ptr<DoubleExpoModel> projectModel;
    RenderingResources& renderingResources = RenderingResources::shared();
    BasicDrawer basicDrawer;
    DoubleExpoMetalDrawer doubleExpoDrawer;
    TransformDrawer transformDrawer;
    TexturePtr transformedOverlayTexture;
    TexturePtr opacityTexture;
    TexturePtr canvasTexture;

    // Whether the three textures and the model's inputs are there: without them nothing draws.
    bool canRender() const;
    // One frame (skipped, with a log line, before the first layout or without a drawable).
    void draw() override;
    // The four passes into `canvasTexture` without presenting (the save's full-size render).
    bool renderCanvas();
    // The frame as the screen shows it: `canvasTexture` over the backdrop, opaque.
    platform::graphics::ImagePtr compositedImage();
    // `canvasTexture` laid over the backdrop colour (pixels premultiplied BGRA), opaque.
    static platform::graphics::ImagePtr flattenOverBackdrop(const platform::graphics::ImagePtr& image);

    static platform::graphics::Color backdrop() { return platform::graphics::Color::white(); }
    int framesDrawn() const { return m_framesDrawn; }

private:
    int m_framesDrawn = 0;
};

} // namespace tintora
