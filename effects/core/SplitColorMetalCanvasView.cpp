/*
 * Draws the split effect either at full size into a kept texture or, while values change, at
 * screen size straight into a drawable. Both routes record a frame's inputs, compare them with
 * what was last drawn or shown, and share encodeFrame for the ray and mix passes. The constructor
 * makes the full-size textures, and no frame runs unless both exist. A preview leaves the
 * full-size texture untouched, so reading the result back needs a full-size render first.
 */
#include "effects/core/SplitColorMetalCanvasView.h"

#include "platform/foundation/Trace.h"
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
    // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75, so f = 4.5 and the colour
    // is (0.5, 0, 1). A hue of 1/3 gives f = 2, hence (0, 1, 0).
    const double f = 6.0 * (hue - std::floor(hue));
    return {splitUnitClamp(std::abs(f - 3) - 1), splitUnitClamp(2 - std::abs(f - 2)),
            splitUnitClamp(2 - std::abs(f - 4)), 1.0f};
}

SplitColorMetalCanvasView::Sector SplitColorMetalCanvasView::sector(const SplitColorProjectModel& model,
                                                                    int i) {
    constexpr double turn = 2 * std::numbers::pi;
    // At least 1, so a model with no rays does not divide by zero. With 4 rays and zero offsets,
    // ray 1 has angle π/2 and hue 0.25, and moves only along y, by radius / aspectRatio.
    const int n = std::max(1, model.totalSplit);
    Sector s;
    s.angle = model.offsetAngle + turn * i / n;
    s.hue = (model.offsetColorAngle + turn * i / n) / turn;
    s.color = hueColor(s.hue);
    s.tx = float(model.radius * std::cos(s.angle));
    s.ty = float(model.radius * std::sin(s.angle) / model.aspectRatio);
    s.transform = matrixTranslation(s.tx, s.ty, 0);
    return s;
}

SplitColorMetalCanvasView::SplitColorMetalCanvasView(std::shared_ptr<SplitColorProjectModel> model)
    : BasicRenderingCanvas(splitCanvasFrame(model)), projectModel(std::move(model)) {
    // The parameter was moved from in the initialiser list, so the member is read here; the base
    // class was initialised before that move and could still use the parameter.
    const auto frame = splitCanvasFrame(projectModel);
    const int w = int(frame.size.width), h = int(frame.size.height);
    contentScaleFactor = 1;
    // Without a photo the frame is 0 x 0, no texture is made and isReadyToDraw stays false, which
    // turns both render methods into no-ops.
    finalViewTexture = renderingResources.makeTargetTexture(w, h);
    if (!finalViewTexture) return;
    canvas = renderingResources.makeTargetTexture(w, h);
    if (!canvas) return;
    isReadyToDraw = true;
}

void SplitColorMetalCanvasView::draw() {
    if (projectModel) render(*projectModel);
}

bool SplitColorMetalCanvasView::FrameInputs::sameAs(const FrameInputs& o) const {
    // Two expired references would both lock to null and look equal, so a live texture is
    // required: once the masked texture is gone, the frame counts as changed.
    const auto texture = masked.lock();
    return texture && texture == o.masked.lock() && radius == o.radius && offsetAngle == o.offsetAngle &&
           offsetColorAngle == o.offsetColorAngle && aspectRatio == o.aspectRatio &&
           totalSplit == o.totalSplit && blendValue == o.blendValue && width == o.width && height == o.height;
}

SplitColorMetalCanvasView::FrameInputs SplitColorMetalCanvasView::inputsOf(const SplitColorProjectModel& m,
                                                                           int width, int height) {
    FrameInputs in;
    // The caller must have checked maskedImageModel. The reference is weak, so remembering a frame
    // does not keep a replaced photo's texture alive.
    in.masked = m.maskedImageModel->texturMTL;
    in.radius = m.radius;
    in.offsetAngle = m.offsetAngle;
    in.offsetColorAngle = m.offsetColorAngle;
    in.aspectRatio = m.aspectRatio;
    in.totalSplit = m.totalSplit;
    in.blendValue = m.blendValue;
    in.width = width;
    in.height = height;
    return in;
}

void SplitColorMetalCanvasView::encodeFrame(const SplitColorProjectModel& model, const TexturePtr& masked,
                                            const TexturePtr& acc, const TexturePtr& target,
                                            const std::shared_ptr<platform::gpu::Drawable>& drawable,
                                            const std::shared_ptr<platform::gpu::CommandBuffer>& cb) {
    // The first ray's pass normally clears the accumulation; with no rays nothing would, and the
    // mix would read an earlier frame's colours.
    if (model.totalSplit < 1) renderingResources.clear(acc, {0, 0, 0, 0}, cb);
    for (int i = 0; i < model.totalSplit; ++i) {
        const auto s = sector(model, i);
        colorExtractDrawer.drawMax(masked, s.color, acc, s.transform, i == 0, cb);
    }
    maxBlendingDraw.draw(masked, acc, target, drawable, {}, {}, cb, model.blendValue);
    // Three rays count 4 passes, and no rays count 2: the clear and the mix.
    passCount += std::max(model.totalSplit, 1) + 1;
}

void SplitColorMetalCanvasView::render(const SplitColorProjectModel& model) {
    if (!isReadyToDraw || !model.maskedImageModel || !renderingResources.commandQueue) return;
    ++renderCount;
    platform::foundation::trace::Span span("canvas.split");
    const auto inputs = inputsOf(model, finalViewTexture->width(), finalViewTexture->height());
    const bool recompute = !m_finalHolds || !m_finalHolds->sameAs(inputs);
    // The inputs include the size, so a preview never passes for the full-size frame. When the
    // changes stop, the layer still shows the smaller frame; if finalViewTexture already holds
    // these values, recompute is false and only the copy to the drawable runs.
    const bool present =
        isInitialized && drawingLayer && !(m_shown && m_shown->sameAs(inputs) && layerShowsNotedFrame());
    if (!recompute && !present) return; // the frame would be the one already shown
    auto cb = renderingResources.commandQueue->commandBuffer();
    if (!cb) return;
    if (recompute) {
        encodeFrame(model, model.maskedImageModel->texturMTL, canvas, finalViewTexture, nullptr, cb);
        // Noted even if no drawable turns up below: m_shown then stays as it was, and the next
        // call tries to present again without repeating the ray passes.
        m_finalHolds = inputs;
    }
    std::shared_ptr<platform::gpu::Drawable> drawable;
    if (present) {
        // The size is set before the drawable is requested, so that the drawable comes at the
        // texture's size and the copy is one to one.
        setDrawableSize({double(finalViewTexture->width()), double(finalViewTexture->height())});
        drawable = drawingLayer->nextDrawable();
        if (drawable) {
            normalDrawer.draw(finalViewTexture, drawable->texture(), drawable, {}, {}, cb, 1.0f);
            ++passCount;
        }
    }
    cb->commit();
    // A frame that was not presented is not noted as shown, so the next call with the same inputs
    // does not skip it.
    if (drawable && drawable->isPresented()) {
        notePresentedFrame();
        m_shown = inputs;
    }
}

bool SplitColorMetalCanvasView::preparePreview(platform::ui::Size size) {
    const int w = int(size.width), h = int(size.height);
    if (!previewCanvas || previewCanvas->width() != w || previewCanvas->height() != h) {
        previewMasked = renderingResources.makeTargetTexture(w, h);
        previewCanvas = renderingResources.makeTargetTexture(w, h);
        // The new previewMasked is still empty; forgetting its source makes renderPreview fill it
        // before use.
        m_previewSource.reset();
        if (!previewMasked || !previewCanvas) {
            // Both are dropped if either failed, so the next call tries again instead of finding
            // half a pair of the right size.
            previewMasked = previewCanvas = nullptr;
            return false;
        }
    }
    return true;
}

void SplitColorMetalCanvasView::renderPreview(const SplitColorProjectModel& model) {
    if (!isReadyToDraw || !model.maskedImageModel || !renderingResources.commandQueue) return;
    const platform::ui::Size full{static_cast<double>(finalViewTexture->width()),
                                  static_cast<double>(finalViewTexture->height())};
    // Before layout or without a layer the size stays full and render() takes over, so the code
    // past the next check can rely on drawingLayer. Failing to make the preview textures also
    // falls back to a full-size frame.
    const auto size = isInitialized && drawingLayer ? onScreenPixelSize(full) : full;
    if (size == full || !preparePreview(size)) {
        render(model);
        return;
    }
    ++previewRenderCount;
    platform::foundation::trace::Span span("canvas.split.preview");
    const auto inputs = inputsOf(model, int(size.width), int(size.height));
    if (m_shown && m_shown->sameAs(inputs) && layerShowsNotedFrame()) return; // shown already
    setDrawableSize(size);
    auto drawable = drawingLayer->nextDrawable();
    if (!drawable) return; // no drawable free: this frame is skipped
    auto cb = renderingResources.commandQueue->commandBuffer();
    if (!cb) return;
    // The reduction is recorded ahead of encodeFrame in the same command buffer, because the ray
    // passes and the mix sample previewMasked.
    if (m_previewSource.lock() != model.maskedImageModel) {
        // A new masked photo (new mask or model): its reduced copy, once.
        normalDrawer.draw(model.maskedImageModel->texturMTL, previewMasked, nullptr, {}, {}, cb, 1.0f);
        m_previewSource = model.maskedImageModel;
        ++passCount;
    }
    // The final mix draws straight into the drawable, which has the preview's size.
    encodeFrame(model, previewMasked, previewCanvas, drawable->texture(), drawable, cb);
    cb->commit();
    if (drawable->isPresented()) {
        notePresentedFrame();
        m_shown = inputs;
    }
}

platform::graphics::ImagePtr SplitColorMetalCanvasView::overBlack(const platform::graphics::ImagePtr& image) {
    if (!image) return nullptr;
    auto pixels = image->pixels();
    // Alpha is every fourth byte, from index 3. Premultiplied colour over black is unchanged, so
    // (60, 0, 0, 128) becomes (60, 0, 0, 255). The loop edits a copy of the pixels, not the given
    // image.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return platform::graphics::Image::create(image->pixelWidth(), image->pixelHeight(), std::move(pixels));
}

platform::graphics::ImagePtr SplitColorMetalCanvasView::renderedImage() const {
    // The flush waits for frames already committed, so the pixels read are finished ones. Without
    // a final texture the result is null.
    return overBlack(renderingResources.makeImage(finalViewTexture, true));
}

} // namespace tintora
