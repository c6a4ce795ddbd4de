#pragma once
// The background-blur canvas: a Gaussian blur of the whole photo (sigma = strength x 100,
// clamp edges), composed with the sharp photo where the mask marks the subject, into
// `finalViewTexture` (the photo's full size), then copied to the screen at the size the screen
// shows it. Blur and compose run on every draw, laid out or not, so after `draw()`
// `finalViewTexture` holds the current values; presenting waits for the first layout and a
// drawable. Strength 0 copies the photo.
//
// While the strength is dragged, `drawPreview()` runs the same two steps at the size the
// screen shows the canvas at (when that is below the photo's): a reduced photo and mask
// (made once per size and input), sigma scaled with the size, composed straight into the
// drawable. `finalViewTexture` is then behind until `bringUpToDate()` (the end of the drag),
// `showAtScreenSize()` (a zoom that settled) or `renderedImage()` (a save). The blur keeps one filter whose
// scratch textures serve every strength, so frames allocate no texture once each working size has been seen.

#include "effects/core/BackgroundBlur.h"
#include "effects/core/BackgroundBlurProjectModel.h"
#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"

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

    // The preview's textures (empty until a preview runs below the photo's size).
    std::shared_ptr<platform::gpu::Texture> previewPhoto, previewMask, previewBlur;

    using BasicRenderingCanvas::draw;
    // Renders at full size and shows the result.
    void draw() override;
    // Renders at the size the screen shows and shows it (full size when that is the photo's).
    void drawPreview();
    // Renders at full size when frames since the last full render were previews.
    void bringUpToDate();
    // A zoom has settled: shows the full picture (rendered first when behind) at the size the
    // screen now shows the canvas, so that zooming in does not magnify a smaller frame.
    void showAtScreenSize();
    bool isUpToDate() const { return !m_behind; }
    // The composed result at the photo's full size, rendered first when behind (waits for the
    // GPU).
    platform::graphics::ImagePtr renderedImage();

    // Blur-and-compose renders so far, previews included (tests count them).
    int renderCount = 0;
    int previewRenderCount = 0;

private:
    bool canDraw() const;
    void renderFull();
    void present(const std::shared_ptr<platform::gpu::Texture>& texture);
    bool preparePreview(platform::ui::Size size);

    // One filter for every strength: its scratch textures are reused from frame to frame.
    std::unique_ptr<platform::gpu::GaussianBlur> m_blur;
    bool m_behind = false;
    // The textures the reduced photo and mask were made from.
    std::weak_ptr<platform::gpu::Texture> m_previewPhotoSource, m_previewMaskSource;
};

} // namespace tintora
