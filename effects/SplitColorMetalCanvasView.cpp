/*
 * Lays tinted, shifted copies of a masked photo in a ring, merges them by maximum and mixes the
 * result with the photo. `render` and `renderPreview` differ in the set of textures they hand to
 * `renderInto`, which takes each ray's colour and offset from `sector` and records the passes on
 * one command buffer. Neither draws until the constructor has made the four full-size textures and
 * set `isReadyToDraw`. `renderedImage` reads `finalViewTexture`, which preview-size frames leave
 * untouched, so a full render must follow them before a save.
 */
#include "effects/SplitColorMetalCanvasView.h"

#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tintora {

namespace {
// A missing photo gives an empty frame. Fractions are cut off (100.7 becomes 100), so the view and
// its textures agree on whole pixels.
platform::ui::Rect splitCanvasFrame(const std::shared_ptr<SplitColorProjectModel>& model) {
    if (!model || !model->originalImageModel || !model->originalImageModel->image) return {};
    const auto size = model->originalImageModel->image->size();
    return {{0, 0}, {double(int(size.width)), double(int(size.height))}};
}
float splitUnitClamp(double v) {
    return float(std::clamp(v, 0.0, 1.0));
}
} // namespace

std::array<float, 4> SplitColorMetalCanvasView::hueColor(double hue) {
    // Taking off the floor wraps a hue of either sign: 1.25 and -0.75 both count as 0.25. For hue
    // 1/3, f is 2, so red is 1 - 1 = 0, green is 2 clamped to 1, and blue is 2 - 2 = 0.
    const double f = 6.0 * (hue - std::floor(hue));
    return {splitUnitClamp(std::abs(f - 3) - 1), splitUnitClamp(2 - std::abs(f - 2)),
            splitUnitClamp(2 - std::abs(f - 4)), 1.0f};
}

SplitColorMetalCanvasView::Sector SplitColorMetalCanvasView::sector(const SplitColorProjectModel& model,
                                                                    int i) {
    constexpr double turn = 2 * std::numbers::pi;
    // At least 1, so that a `totalSplit` of 0 does not divide by zero.
    const int n = std::max(1, model.totalSplit);
    Sector s;
    // With n = 4, both offsets 0 and i = 1, the angle is a quarter turn and the hue 0.25.
    s.angle = model.offsetAngle + turn * i / n;
    s.hue = (model.offsetColorAngle + turn * i / n) / turn;
    s.color = hueColor(s.hue);
    s.tx = float(model.radius * std::cos(s.angle));
    // Only the vertical offset is divided: with a radius of 0.2 and an `aspectRatio` of 2, a
    // quarter turn shifts by 0.1. The ratio must not be 0.
    s.ty = float(model.radius * std::sin(s.angle) / model.aspectRatio);
    s.transform = matrixTranslation(s.tx, s.ty, 0);
    return s;
}

SplitColorMetalCanvasView::SplitColorMetalCanvasView(std::shared_ptr<SplitColorProjectModel> model)
    : BasicRenderingCanvas(splitCanvasFrame(model)), projectModel(std::move(model)) {
    // The base class was initialised before `model` was moved into the member. From here on the
    // parameter is empty, so the frame is read through `projectModel`.
    const auto frame = splitCanvasFrame(projectModel);
    const int w = int(frame.size.width), h = int(frame.size.height);
    contentScaleFactor = 1;
    finalViewTexture = renderingResources.makeTargetTexture(w, h);
    if (!finalViewTexture) return;
    canvas = renderingResources.makeTargetTexture(w, h);
    if (!canvas) return;
    splitCanvas = renderingResources.makeTargetTexture(w, h);
    if (!splitCanvas) return;
    accumulationCanvas = renderingResources.makeTargetTexture(w, h);
    if (!accumulationCanvas) return;
    isReadyToDraw = true;
    const int longer = std::max(w, h);
    if (longer > kPreviewMaxSide) {
        // For 4000 x 3000 the factor is 0.256 and the preview 1024 x 768. The lower bound of 1
        // matters for very thin photos: 5000 x 1 would otherwise round to a height of 0.
        const double f = double(kPreviewMaxSide) / longer;
        const int pw = std::max(1, int(std::lround(w * f))), ph = std::max(1, int(std::lround(h * f)));
        previewMasked = renderingResources.makeTargetTexture(pw, ph);
        previewFinal = renderingResources.makeTargetTexture(pw, ph);
        previewCanvas = renderingResources.makeTargetTexture(pw, ph);
        previewSplit = renderingResources.makeTargetTexture(pw, ph);
        previewAccumulation = renderingResources.makeTargetTexture(pw, ph);
        // All five or none: `renderPreview` tests just `previewFinal` before it uses the whole
        // set.
        if (!previewMasked || !previewFinal || !previewCanvas || !previewSplit || !previewAccumulation)
            previewMasked = previewFinal = previewCanvas = previewSplit = previewAccumulation = nullptr;
    }
}

void SplitColorMetalCanvasView::draw() {
    if (projectModel) render(*projectModel);
}

void SplitColorMetalCanvasView::render(const SplitColorProjectModel& model) {
    if (!isReadyToDraw || !model.maskedImageModel) return;
    renderInto(model, {model.maskedImageModel->texturMTL, finalViewTexture, canvas, accumulationCanvas,
                       splitCanvas});
    ++renderCount;
}

void SplitColorMetalCanvasView::renderPreview(const SplitColorProjectModel& model) {
    if (!isReadyToDraw || !model.maskedImageModel) return;
    // With no preview set the frame runs at full size and counts in `renderCount`, not in
    // `previewRenderCount`.
    if (!previewFinal) {
        render(model);
        return;
    }
    // The comparison is by model object. The weak pointer locks to null once the old model is
    // gone, so a new one at the same address still gets its own copy.
    if (m_previewSource.lock() != model.maskedImageModel) {
        // A new masked photo (new mask or model): its reduced copy, once.
        normalDrawer.draw(model.maskedImageModel->texturMTL, previewMasked, nullptr, {}, {}, nullptr, 1.0f);
        m_previewSource = model.maskedImageModel;
    }
    renderInto(model, {previewMasked, previewFinal, previewCanvas, previewAccumulation, previewSplit});
    ++previewRenderCount;
}

void SplitColorMetalCanvasView::renderInto(const SplitColorProjectModel& model, const Targets& t) {
    if (!renderingResources.commandQueue) return;
    auto cb = renderingResources.commandQueue->commandBuffer();
    if (!cb) return;
    const auto& masked = t.masked;
    // Local copies of the pointers, so that the swaps below leave the caller's textures in their
    // roles for the next frame.
    auto acc = t.acc, other = t.other;
    renderingResources.clear(acc, {0, 0, 0, 0}, cb);
    for (int i = 0; i < model.totalSplit; ++i) {
        const auto s = sector(model, i);
        colorExtractDrawer.draw(masked, {s.color[0], s.color[1], s.color[2], s.color[3]}, t.split,
                                s.transform, nullptr, {}, {}, cb);
        // Reads `acc` and writes `other`; the swap then makes the fresh maximum the next input. In
        // a full-size frame with three rays the writes go to `accumulationCanvas`, `canvas`,
        // `accumulationCanvas`.
        maxBlendingDraw.draw(acc, t.split, other, nullptr, {}, {}, cb, 1.0f);
        std::swap(acc, other);
    }
    // After the last swap `acc` holds the merged rays, whichever texture that is. With no rays it
    // is still the cleared one.
    maxBlendingDraw.draw(masked, acc, t.final, nullptr, {}, {}, cb, model.blendValue);
    if (isInitialized && drawingLayer)
        if (auto drawable = drawingLayer->nextDrawable())
            normalDrawer.draw(t.final, drawable->texture(), drawable, {}, {}, cb, 1.0f);
    cb->commit();
}

platform::graphics::ImagePtr SplitColorMetalCanvasView::overBlack(const platform::graphics::ImagePtr& image) {
    if (!image) return nullptr;
    auto pixels = image->pixels();
    // Steps through the alpha bytes, the fourth of each pixel. Premultiplied colour over black
    // needs no other change: (100, 50, 0, 128) becomes (100, 50, 0, 255).
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return platform::graphics::Image::create(image->pixelWidth(), image->pixelHeight(), std::move(pixels));
}

platform::graphics::ImagePtr SplitColorMetalCanvasView::renderedImage() const {
    return overBlack(renderingResources.makeImage(finalViewTexture, true));
}

} // namespace tintora
