/*
 * Blurs a photo, composes it with the sharp one by the mask, and shows the result at screen size.
 * `draw` takes the full-size route through `renderFull` and `present`; `drawPreview` runs the same
 * steps on the reduced copies from `preparePreview` and composes straight into the drawable.
 * Previews set `m_behind` and `renderFull` clears it, which tells `bringUpToDate` whether
 * `finalViewTexture` must be redone. Both routes share one blur filter, so each sets its own sigma
 * before encoding. `renderFull` and `preparePreview` dereference the model unchecked and rely on
 * their callers having tested `canDraw`.
 */
#include "effects/core/BackgroundBlurMetalCanvasView.h"

#include "platform/foundation/Trace.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

namespace tintora {

namespace {
platform::ui::Rect blurCanvasFrame(const std::shared_ptr<BackgroundBlurProjectModel>& model) {
    if (!model || !model->originalImageModel || !model->originalImageModel->image) return {};
    const auto size = model->originalImageModel->image->size();
    return {{0, 0}, {double(int(size.width)), double(int(size.height))}};
}
// The blur's output: RGBA storage, which the blur's kernels write directly (BGRA storage
// would cost a copy through a staging buffer on every render); only sampled afterwards.
std::shared_ptr<platform::gpu::Texture> makeBlurTarget(int w, int h) {
    auto& res = RenderingResources::shared();
    // A model without a photo has a 0 x 0 frame, so it gets no blur texture here and `canDraw`
    // stays false.
    if (!res.device || w < 1 || h < 1) return nullptr;
    return res.device->newTexture(platform::gpu::TextureDescriptor::texture2D(
        platform::gpu::PixelFormat::RGBA8Unorm, w, h,
        platform::gpu::TextureUsageShaderRead | platform::gpu::TextureUsageShaderWrite |
            platform::gpu::TextureUsageRenderTarget));
}
} // namespace

BackgroundBlurMetalCanvasView::BackgroundBlurMetalCanvasView(
    std::shared_ptr<BackgroundBlurProjectModel> model)
    : BasicRenderingCanvas(blurCanvasFrame(model)), projectModel(std::move(model)) {
    const auto frame = blurCanvasFrame(projectModel);
    const int w = int(frame.size.width), h = int(frame.size.height);
    finalViewTexture = resources.makeTargetTexture(w, h);
    blurTexture = makeBlurTarget(w, h);
    contentScaleFactor = 1;
}

// Defined here because the header only declares `GaussianBlur`, and destroying the `unique_ptr`
// needs the complete type.
BackgroundBlurMetalCanvasView::~BackgroundBlurMetalCanvasView() = default;

bool BackgroundBlurMetalCanvasView::canDraw() const {
    return projectModel && projectModel->originalImageModel && projectModel->maskImageModel && blurTexture &&
           finalViewTexture && resources.commandQueue;
}

void BackgroundBlurMetalCanvasView::renderFull() {
    const auto& photo = projectModel->originalImageModel->texturMTL;
    // The default strength of 0.25 gives a sigma of 25 in full-size pixels.
    const float sigma = projectModel->blurValue * gaussianMaxValue;
    if (!m_blur)
        m_blur = std::make_unique<platform::gpu::GaussianBlur>(resources.device, sigma);
    else
        m_blur->setSigma(sigma);
    if (auto cb = resources.commandQueue->commandBuffer()) {
        m_blur->encode(cb, photo, blurTexture);
        // Committed before the compose pass, which commits a buffer of its own and samples
        // `blurTexture`.
        cb->commit();
    }
    backgroundBlur.draw(photo, blurTexture, projectModel->maskImageModel->texturMTL, finalViewTexture);
    m_behind = false;
    ++renderCount;
}

void BackgroundBlurMetalCanvasView::present(const std::shared_ptr<platform::gpu::Texture>& texture) {
    if (!isInitialized || !drawingLayer || !texture) return;
    // Drawables keep the size the screen shows whichever texture is shown, so that previews
    // and full renders share them.
    setDrawableSize(
        onScreenPixelSize({double(finalViewTexture->width()), double(finalViewTexture->height())}));
    auto drawable = drawingLayer->nextDrawable();
    // Without a drawable this showing is dropped, but `finalViewTexture` already holds the picture
    // and can be presented later.
    if (!drawable) return;
    basicDrawer.draw(texture, drawable->texture(), drawable, {}, {}, nullptr, 1.0f);
}

void BackgroundBlurMetalCanvasView::draw() {
    platform::foundation::trace::Span span("canvas.blur");
    if (!canDraw()) return;
    renderFull();
    present(finalViewTexture);
}

bool BackgroundBlurMetalCanvasView::preparePreview(platform::ui::Size size) {
    const int w = int(size.width), h = int(size.height);
    // `previewBlur` stands for all three textures, as they are made together and dropped together.
    if (!previewBlur || previewBlur->width() != w || previewBlur->height() != h) {
        previewPhoto = resources.makeTargetTexture(w, h);
        previewMask = resources.makeTargetTexture(w, h);
        previewBlur = makeBlurTarget(w, h);
        // The new textures hold no picture yet. Forgetting the sources forces both copies below,
        // even when the photo and mask are the same as before.
        m_previewPhotoSource.reset();
        m_previewMaskSource.reset();
        if (!previewPhoto || !previewMask || !previewBlur) {
            // Dropping all three makes the next call try again; meanwhile the caller falls back to
            // a full-size draw.
            previewPhoto = previewMask = previewBlur = nullptr;
            return false;
        }
    }
    // New inputs (a new photo or mask): their reduced copies, once.
    const auto& photo = projectModel->originalImageModel->texturMTL;
    // A source that has been freed locks to null and so differs from the current photo, even if
    // the new texture reuses its address.
    if (m_previewPhotoSource.lock() != photo) {
        basicDrawer.draw(photo, previewPhoto, nullptr, {}, {}, nullptr, 1.0f);
        m_previewPhotoSource = photo;
    }
    const auto& mask = projectModel->maskImageModel->texturMTL;
    if (m_previewMaskSource.lock() != mask) {
        basicDrawer.draw(mask, previewMask, nullptr, {}, {}, nullptr, 1.0f);
        m_previewMaskSource = mask;
    }
    return true;
}

void BackgroundBlurMetalCanvasView::drawPreview() {
    platform::foundation::trace::Span span("canvas.blur.preview");
    if (!canDraw()) return;
    const platform::ui::Size full{static_cast<double>(finalViewTexture->width()),
                                  static_cast<double>(finalViewTexture->height())};
    // Before the first layout the full size stands in for the screen's, which sends the frame to
    // `draw()` below and keeps `finalViewTexture` current.
    const auto size = isInitialized ? onScreenPixelSize(full) : full;
    if (size == full || !preparePreview(size)) {
        draw();
        return;
    }
    // The same blur on the reduced photo: sigma in the preview's pixels.
    const float sigma = projectModel->blurValue * gaussianMaxValue * float(size.width / full.width);
    // For a photo 4000 pixels wide shown at 1000 and a strength of 0.25, sigma is 25 x 1000 / 4000
    // = 6.25, which looks the same on screen as 25 does at full size.
    if (!m_blur)
        m_blur = std::make_unique<platform::gpu::GaussianBlur>(resources.device, sigma);
    else
        m_blur->setSigma(sigma);
    if (auto cb = resources.commandQueue->commandBuffer()) {
        m_blur->encode(cb, previewPhoto, previewBlur);
        cb->commit();
    }
    // Set before the drawable is requested: a skipped frame also leaves `finalViewTexture` without
    // the current strength.
    m_behind = true;
    ++renderCount;
    ++previewRenderCount;
    // The compose pass draws straight into the drawable (which has the preview's size).
    setDrawableSize(size);
    // Requested after the size is set, so that the drawable comes at the preview's size and the
    // compose pass needs no further scaling.
    auto drawable = drawingLayer ? drawingLayer->nextDrawable() : nullptr;
    if (!drawable) return; // no drawable free: this frame is skipped
    backgroundBlur.draw(previewPhoto, previewBlur, previewMask, drawable->texture());
    // The compose pass has committed its own buffer by now, so presenting goes into a later one.
    if (auto cb = resources.commandQueue->commandBuffer()) {
        cb->presentDrawable(drawable);
        cb->commit();
    }
}

void BackgroundBlurMetalCanvasView::bringUpToDate() {
    // If drawing is not possible the flag stays set, and a later call can still catch up.
    if (m_behind && canDraw()) renderFull();
}

void BackgroundBlurMetalCanvasView::showAtScreenSize() {
    if (!canDraw()) return;
    // Renders just when previews have left the picture behind; otherwise a zoom costs one copy to
    // the screen.
    bringUpToDate();
    present(finalViewTexture);
}

platform::graphics::ImagePtr BackgroundBlurMetalCanvasView::renderedImage() {
    bringUpToDate();
    return resources.makeImage(finalViewTexture, true);
}

} // namespace tintora
