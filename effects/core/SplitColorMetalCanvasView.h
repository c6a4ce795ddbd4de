#pragma once
// The split-colour canvas. One frame is n + 1 passes on one command buffer:
//   1. for each of the n rays i: the masked photo, reduced to the sector colour and moved by
//      the sector offset, kept in the accumulation `canvas` by a max blend state (the first
//      ray's pass clears it to transparent black first), so no pass samples its own target
//      and no intermediate texture is needed: max(acc, extract) per ray, as an extract into
//      a cleared texture followed by a max pass would give, byte for byte;
//   2. mix(masked, max(masked, accumulation), blendValue) into `finalViewTexture`;
//   3. after the first layout, a copy to the drawable, presented.
// Every full-size texture is made once with the canvas; a frame allocates none.
//
// While values change (the container's refresh frames) a frame runs as a preview at the size
// the screen shows the canvas at (`onScreenPixelSize`): the same passes on a reduced copy of
// the masked photo, the last one straight into the drawable (which then has that size). The
// preview's textures are made when that size changes, never per frame. A full-size render
// follows when the changes stop and before a save, so `finalViewTexture` then holds the
// current values.
//
// A frame's pixels follow only from the model's values, the masked photo's texture and the
// size rendered at. The refresh manager calls for frames at display rate for a second after
// the last change, most of them with nothing changed: such a frame runs no pass, and presents
// nothing when the layer already shows that frame (the kept `finalViewTexture` is copied to
// the drawable when the layer shows a preview instead).
//
// Sector i of n: angle θ = offsetAngle + 2πi/n, hue h = (offsetColorAngle + 2πi/n) / 2π,
// offset (tx, ty) = (radius cos θ, radius sin θ / aspectRatio) in device units. The sector
// colour is hue h at saturation 1 and brightness 1, by this conversion:
//   f = 6 · (h − ⌊h⌋);  r = clamp(|f − 3| − 1),  g = clamp(2 − |f − 2|),  b = clamp(2 − |f − 4|)
// with clamp to 0..1 (hue 0 red, 1/3 green, 2/3 blue; a hue of 1 or more wraps).
//
// Where the subject is cut out the result has alpha below 1; the screen shows the canvas over
// black, so the saved image is the result over black: the premultiplied colour with alpha 1.

#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"
#include "effects/core/BlendingMetalDrawer.h"
#include "effects/core/ColorExtractMetalDrawer.h"
#include "effects/core/MaxBlendingMetalDrawer.h"
#include "effects/core/SplitColorProjectModel.h"

#include <array>
#include <memory>
#include <optional>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
} // namespace platform::gpu

namespace tintora {

class SplitColorMetalCanvasView : public BasicRenderingCanvas {
public:
    struct Sector {
        double angle = 0;
        double hue = 0;
        std::array<float, 4> color{};
        float tx = 0, ty = 0;
        Matrix4 transform{};
    };
    // Sector i of the model's `totalSplit`.
    static Sector sector(const SplitColorProjectModel& model, int i);
    // The colour of a hue (turns) at full saturation and brightness, alpha 1.
    static std::array<float, 4> hueColor(double hue);

    explicit SplitColorMetalCanvasView(std::shared_ptr<SplitColorProjectModel> projectModel);
    std::string className() const override { return "SplitColorMetalCanvasView"; }

    std::shared_ptr<SplitColorProjectModel> projectModel;
    RenderingResources& renderingResources = RenderingResources::shared();
    ColorExtractMetalDrawer colorExtractDrawer;
    BasicDrawer normalDrawer;
    MaxBlendingMetalDrawer maxBlendingDraw;
    BlendingMetalDrawer blendingDrawer;
    std::shared_ptr<platform::gpu::Texture> finalViewTexture;
    // The rays' accumulation.
    std::shared_ptr<platform::gpu::Texture> canvas;
    // Every texture was made.
    bool isReadyToDraw = false;

    // The preview's reduced masked photo and accumulation (nothing before the first preview).
    std::shared_ptr<platform::gpu::Texture> previewMasked, previewCanvas;

    // A full-size frame into `finalViewTexture`, shown after the first layout.
    void render(const SplitColorProjectModel& model);
    // A frame at the size the screen shows, after the first layout; a full-size frame when the
    // screen shows the canvas at full size (or outside a window).
    void renderPreview(const SplitColorProjectModel& model);
    using BasicRenderingCanvas::draw;
    void draw() override;
    // The result at the photo's full size, over black (opaque); waits for the GPU.
    platform::graphics::ImagePtr renderedImage() const;
    // The premultiplied image over black: every alpha 255, colours kept.
    static platform::graphics::ImagePtr overBlack(const platform::graphics::ImagePtr& image);

    // Frames asked for at full size and at preview size, whether their passes ran or not.
    int renderCount = 0;
    int previewRenderCount = 0;
    // Passes run (each ray's, the final mix, the copy to a drawable, the reduced masked photo).
    int passCount = 0;

private:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    // What a frame's pixels depend on.
    struct FrameInputs {
        std::weak_ptr<platform::gpu::Texture> masked;
        double radius = 0, offsetAngle = 0, offsetColorAngle = 0, aspectRatio = 0;
        int totalSplit = 0;
        float blendValue = 0;
        int width = 0, height = 0;
        // The same inputs, the masked photo's texture still alive.
        bool sameAs(const FrameInputs& other) const;
    };
    static FrameInputs inputsOf(const SplitColorProjectModel& model, int width, int height);
    // The rays into `acc`, then the final mix into `target`; presents `drawable` when given.
    void encodeFrame(const SplitColorProjectModel& model, const TexturePtr& masked, const TexturePtr& acc,
                     const TexturePtr& target, const std::shared_ptr<platform::gpu::Drawable>& drawable,
                     const std::shared_ptr<platform::gpu::CommandBuffer>& cb);
    // Makes the preview's textures for `size` (kept while the size stays); false when they
    // cannot be made.
    bool preparePreview(platform::ui::Size size);
    // The masked photo the preview was last made from.
    std::weak_ptr<ImageModel> m_previewSource;
    // What `finalViewTexture` holds, and the frame the layer was last given (while
    // `layerShowsNotedFrame()`).
    std::optional<FrameInputs> m_finalHolds, m_shown;
};

} // namespace tintora
