#pragma once
// The double-exposure canvas: one frame is four passes, each in its own command buffer on
// the shared queue: the overlay placed on the photo's canvas (TransformDrawer), faded by its
// opacity (BasicDrawer), blended with the subject cut-out (DoubleExpoMetalDrawer, the
// premultiplied screen) into `canvasTexture`, and copied to the drawable.
//
// `canvasTexture` is translucent where neither the subject nor an opaque overlay covers it;
// the canvas shows it over `kBackdrop` (white), and a saved image is that same composite.
// The three textures have the photo's pixel size and are made once with the canvas.
//
// Frames (`draw`) render at the size the screen shows the canvas at (`onScreenPixelSize`, at
// most the photo's): below the photo's size the same passes run on preview textures of that
// size (made when the size changes, never per frame) from a reduced copy of the subject
// cut-out, the last one straight into the drawable, which has that size. `canvasTexture` is then behind the
// screen until `bringCanvasUpToDate()` (the render loop calls it when it stops) or `renderCanvas()` (a save)
// renders the current values at full size.
//
// A frame's pixels follow only from the cut-out's and the overlay's textures, the overlay's
// placement matrix and opacity, and the size rendered at. The render loop runs on while the
// screen fades in and for half a second after each action, mostly with nothing changed: a
// frame equal to the one the layer shows runs no pass and presents nothing, and a full-size
// frame whose inputs `canvasTexture` already holds only copies it to the drawable.

#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"
#include "effects/core/DoubleExpoMetalDrawer.h"
#include "effects/core/DoubleExpoModel.h"
#include "effects/core/TransformDrawer.h"

#include <memory>
#include <optional>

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

    // The preview's textures (empty while frames render at full size).
    TexturePtr previewSubjectTexture;
    TexturePtr previewTransformedOverlayTexture;
    TexturePtr previewOpacityTexture;

    // Whether the three textures and the model's inputs are there: without them nothing draws.
    bool canRender() const;
    // One frame at the size the screen shows (skipped, with a log line, before the first
    // layout or without a drawable).
    void draw() override;
    // The four passes into `canvasTexture` without presenting (the save's full-size render).
    bool renderCanvas();
    // Renders `canvasTexture` when frames since its last render were previews.
    void bringCanvasUpToDate();
    // Whether `canvasTexture` holds the values of the last frame.
    bool isCanvasUpToDate() const { return !m_canvasBehind; }
    // The frame as the screen shows it: `canvasTexture` over the backdrop, opaque.
    platform::graphics::ImagePtr compositedImage();
    // `canvasTexture` laid over the backdrop colour (pixels premultiplied BGRA), opaque.
    static platform::graphics::ImagePtr flattenOverBackdrop(const platform::graphics::ImagePtr& image);

    static platform::graphics::Color backdrop() { return platform::graphics::Color::white(); }
    // Frames asked for (whether their passes ran or not; tests and benchmarks).
    int framesDrawn() const { return m_framesDrawn; }
    // Frames asked for at preview size.
    int previewFramesDrawn() const { return m_previewFramesDrawn; }
    // Passes run: three per render of the picture, one per copy to a drawable.
    int passCount() const { return m_passCount; }

private:
    // What a frame's pixels depend on.
    struct FrameInputs {
        std::weak_ptr<platform::gpu::Texture> subject, overlay;
        Matrix4 placement{};
        float opacity = 0;
        int width = 0, height = 0;
        // The same inputs, both textures still alive.
        bool sameAs(const FrameInputs& other) const;
    };
    FrameInputs inputsOf(int width, int height) const;
    // The four passes from `subject` into `target` through the two scratch textures.
    void renderPasses(const TexturePtr& subject, const TexturePtr& transformed, const TexturePtr& faded,
                      const TexturePtr& target);
    // Makes the preview textures for `size` (kept while the size stays) and the reduced
    // subject for the model's current cut-out; false when they cannot be made.
    bool preparePreview(platform::ui::Size size);

    int m_framesDrawn = 0;
    int m_previewFramesDrawn = 0;
    int m_passCount = 0;
    // What `canvasTexture` holds, and the frame the layer was last given (while
    // `layerShowsNotedFrame()`).
    std::optional<FrameInputs> m_canvasHolds, m_shown;
    bool m_canvasBehind = false;
    // The cut-out texture the reduced subject was made from.
    std::weak_ptr<platform::gpu::Texture> m_previewSubjectSource;
};

} // namespace tintora
