#pragma once
// The split-colour canvas. One frame, all passes on one command buffer:
//   1. clear the accumulation to transparent black;
//   2. for each of the n rays i: the masked photo, reduced to the sector colour and moved by
//      the sector offset, into `splitCanvas`; then max(accumulation, splitCanvas) into the
//      other accumulation texture, which becomes the accumulation (the two alternate, so no
//      pass samples the texture it renders into);
//   3. mix(masked, max(masked, accumulation), blendValue) into `finalViewTexture`;
//   4. after the first layout, a copy to the drawable, presented.
// Every texture is made once with the canvas; a frame allocates none.
//
// While values change (the container's display-link frames) a frame may run as a preview: the
// same passes on a copy at most `kPreviewMaxSide` pixels on its longer side (about what the
// screen shows of the fitted photo), stretched into the drawable. A full-size render follows
// when the changes stop and before a save, so `finalViewTexture` then holds the current values.
//
// Sector i of n: angle θ = offsetAngle + 2πi/n, hue h = (offsetColorAngle + 2πi/n) / 2π,
// offset (tx, ty) = (radius cos θ, radius sin θ / aspectRatio) in device units. The sector
// colour is hue h at saturation 1 and brightness 1, by this conversion:
//   f = 6 · (h − ⌊h⌋);  r = clamp(|f − 3| − 1),  g = clamp(2 − |f − 2|),  b = clamp(2 − |f − 4|)
// with clamp to 0..1 (hue 0 red, 1/3 green, 2/3 blue; a hue of 1 or more wraps).
//
// Where the subject is cut out the result has alpha below 1; the screen shows the canvas over
// black, so the saved image is the result over black: the premultiplied colour with alpha 1.

#include "effects/BasicDrawer.h"
#include "effects/BasicRenderingCanvas.h"
#include "effects/BlendingMetalDrawer.h"
#include "effects/ColorExtractMetalDrawer.h"
#include "effects/MaxBlendingMetalDrawer.h"
#include "effects/SplitColorProjectModel.h"

#include <array>
#include <memory>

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
    std::shared_ptr<platform::gpu::Texture> canvas;
    std::shared_ptr<platform::gpu::Texture> splitCanvas;
    // The other half of the accumulation's pair.
    std::shared_ptr<platform::gpu::Texture> accumulationCanvas;
    // Every texture was made.
    bool isReadyToDraw = false;

    static constexpr int kPreviewMaxSide = 1024;
    // The preview's textures (nothing when the photo is no larger than a preview).
    std::shared_ptr<platform::gpu::Texture> previewMasked, previewFinal, previewCanvas, previewSplit,
        previewAccumulation;

    // A full-size frame into `finalViewTexture`, shown after the first layout.
    void render(const SplitColorProjectModel& model);
    // A frame at preview size, shown after the first layout (full size when there is no preview).
    void renderPreview(const SplitColorProjectModel& model);
    using BasicRenderingCanvas::draw;
    void draw() override;
    // The result at the photo's full size, over black (opaque); waits for the GPU.
    platform::graphics::ImagePtr renderedImage() const;
    // The premultiplied image over black: every alpha 255, colours kept.
    static platform::graphics::ImagePtr overBlack(const platform::graphics::ImagePtr& image);

    int renderCount = 0;
    int previewRenderCount = 0;

private:
    struct Targets {
        std::shared_ptr<platform::gpu::Texture> masked, final, acc, other, split;
    };
    void renderInto(const SplitColorProjectModel& model, const Targets& t);
    // The masked photo the preview was last made from.
    std::weak_ptr<ImageModel> m_previewSource;
};

} // namespace tintora
