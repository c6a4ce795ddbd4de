/*
 * Renders the double exposure in three passes: place the overlay, fade it, then blend it with the
 * subject. A frame goes either through reduced preview textures straight to the drawable, or
 * through the full-size `canvasTexture`, which is then copied to the drawable. Snapshots of the
 * inputs record what the layer and the full-size texture hold, so unchanged work is skipped.
 * Previews leave the full-size texture behind, and bringCanvasUpToDate() must run before that
 * texture is read as the current picture.
 */
#include "effects/core/DoubleExpoMetalCanvasView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"

namespace tintora {

namespace ui = platform::ui;

DoubleExpoMetalCanvasView::DoubleExpoMetalCanvasView(std::shared_ptr<DoubleExpoModel> model)
    : BasicRenderingCanvas(model ? ui::Rect(0, 0, model->photoSize().width, model->photoSize().height)
                                 : ui::Rect()),
      projectModel(std::move(model)) {}

void DoubleExpoMetalCanvasView::didCreate() {
    // One drawable pixel per photo pixel.
    contentScaleFactor = 1;
    // The base setup reads contentScaleFactor when it sizes the layer, so the factor has to be set
    // before this call.
    BasicRenderingCanvas::didCreate();
    setBackgroundColor(backdrop());
    // Without a photo the textures stay null, canRender() stays false and draw() presents nothing.
    if (!projectModel || !projectModel->originalImageModel || !projectModel->originalImageModel->image)
        return;
    const auto& photo = *projectModel->originalImageModel->image;
    const int w = photo.pixelWidth(), h = photo.pixelHeight();
    transformedOverlayTexture = renderingResources.makeTargetTexture(w, h);
    opacityTexture = renderingResources.makeTargetTexture(w, h);
    canvasTexture = renderingResources.makeTargetTexture(w, h);
}

bool DoubleExpoMetalCanvasView::canRender() const {
    return projectModel && projectModel->isComplete() && transformedOverlayTexture && opacityTexture &&
           canvasTexture;
}

bool DoubleExpoMetalCanvasView::FrameInputs::sameAs(const FrameInputs& o) const {
    // Textures are compared by identity, and an expired one never matches, so a new texture at a
    // reused address cannot pass for the old one. A texture whose contents change in place still
    // counts as the same.
    const auto s = subject.lock(), v = overlay.lock();
    return s && v && s == o.subject.lock() && v == o.overlay.lock() && placement == o.placement &&
           opacity == o.opacity && width == o.width && height == o.height;
}

DoubleExpoMetalCanvasView::FrameInputs DoubleExpoMetalCanvasView::inputsOf(int width, int height) const {
    FrameInputs in;
    // The models are dereferenced without checks, so callers establish canRender() first.
    const auto photo = projectModel->photoSize();
    const auto& overlay = *projectModel->overlayImageModel;
    const auto size = overlay.image->size();
    in.subject = projectModel->maskedImageModel->texturMTL;
    in.overlay = overlay.texturMTL;
    // Both aspect ratios enter the matrix, so a change of photo or overlay shape also changes the
    // snapshot: a 4000 x 3000 photo gives about 1.33.
    in.placement = overlay.transformation->transformMatrix(static_cast<float>(photo.width / photo.height),
                                                           static_cast<float>(size.width / size.height));
    in.opacity = overlay.opacity;
    in.width = width;
    in.height = height;
    return in;
}

void DoubleExpoMetalCanvasView::renderPasses(const TexturePtr& subject, const TexturePtr& transformed,
                                             const TexturePtr& faded, const TexturePtr& target) {
    const auto photo = projectModel->photoSize();
    const auto overlay = projectModel->overlayImageModel->image->size();
    const auto m = projectModel->overlayImageModel->transformation->transformMatrix(
        static_cast<float>(photo.width / photo.height), static_cast<float>(overlay.width / overlay.height));
    // Each pass reads what the one before it wrote, so the order is fixed and the intermediate
    // textures must be distinct.
    transformDrawer.draw(projectModel->overlayImageModel->texturMTL, m, transformed);
    basicDrawer.draw(transformed, faded, nullptr, {}, {}, nullptr, projectModel->overlayImageModel->opacity);
    doubleExpoDrawer.draw(subject, faded, target);
    m_passCount += 3;
}

bool DoubleExpoMetalCanvasView::renderCanvas() {
    if (!canRender()) return false;
    renderPasses(projectModel->maskedImageModel->texturMTL, transformedOverlayTexture, opacityTexture,
                 canvasTexture);
    // Recorded at the texture's own size, so a preview's snapshot at a smaller size does not match
    // it.
    m_canvasHolds = inputsOf(canvasTexture->width(), canvasTexture->height());
    m_canvasBehind = false;
    return true;
}

void DoubleExpoMetalCanvasView::bringCanvasUpToDate() {
    if (!m_canvasBehind) return;
    if (canRender() && m_canvasHolds &&
        m_canvasHolds->sameAs(inputsOf(canvasTexture->width(), canvasTexture->height())))
        m_canvasBehind = false; // the previews showed the values `canvasTexture` already holds
    else
        renderCanvas();
}

bool DoubleExpoMetalCanvasView::preparePreview(ui::Size size) {
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (!previewSubjectTexture || previewSubjectTexture->width() != w ||
        previewSubjectTexture->height() != h) {
        previewSubjectTexture = renderingResources.makeTargetTexture(w, h);
        previewTransformedOverlayTexture = renderingResources.makeTargetTexture(w, h);
        previewOpacityTexture = renderingResources.makeTargetTexture(w, h);
        // The new texture is empty, so forgetting the source forces the subject to be copied again
        // below.
        m_previewSubjectSource.reset();
        if (!previewSubjectTexture || !previewTransformedOverlayTexture || !previewOpacityTexture) {
            // All three are dropped together, so a partial set is never used and the next call
            // allocates again. The caller falls back to a full-size frame.
            previewSubjectTexture = previewTransformedOverlayTexture = previewOpacityTexture = nullptr;
            return false;
        }
    }
    const auto& subject = projectModel->maskedImageModel->texturMTL;
    // The reduced subject is reused while only the overlay moves, which leaves three small passes
    // per preview frame.
    if (m_previewSubjectSource.lock() != subject) {
        // A new cut-out (a new photo or mask): its reduced copy, once.
        basicDrawer.draw(subject, previewSubjectTexture, nullptr, {}, {}, nullptr, 1.0f);
        m_previewSubjectSource = subject;
    }
    return true;
}

void DoubleExpoMetalCanvasView::draw() {
    platform::foundation::trace::Span span("canvas.doubleexposure");
    const bool ready = isInitialized && drawingLayer && canRender() && renderingResources.commandQueue;
    const ui::Size full{static_cast<double>(canvasTexture ? canvasTexture->width() : 0),
                        static_cast<double>(canvasTexture ? canvasTexture->height() : 0)};
    const auto size = ready ? onScreenPixelSize(full) : full;
    // Preview textures are prepared only when the screen size differs from the full size.
    const bool preview = ready && size != full && preparePreview(size);
    const auto drawn = preview ? size : full;
    if (ready) {
        const auto inputs = inputsOf(static_cast<int>(drawn.width), static_cast<int>(drawn.height));
        // Both tests are needed: equal inputs alone do not show that the layer still holds that
        // frame.
        if (m_shown && m_shown->sameAs(inputs) && layerShowsNotedFrame()) {
            // The layer shows this very frame.
            ++m_framesDrawn;
            if (preview) ++m_previewFramesDrawn;
            return;
        }
        // The size must be set before nextDrawable() so that the drawable matches the chosen
        // frame.
        setDrawableSize(drawn);
    }
    auto drawable = ready ? drawingLayer->nextDrawable() : nullptr;
    if (!drawable) {
        platform::foundation::log::info("DoubleExpoMetalCanvasView:: drawable not found!");
        return;
    }
    if (preview) {
        // The last pass draws straight into the drawable.
        renderPasses(previewSubjectTexture, previewTransformedOverlayTexture, previewOpacityTexture,
                     drawable->texture());
        // Presentation is committed after the three passes, once the drawable's texture has been
        // given its content.
        if (auto cb = renderingResources.commandQueue->commandBuffer()) {
            cb->presentDrawable(drawable);
            cb->commit();
        }
        // The frame bypassed `canvasTexture`, which may now hold an older placement.
        m_canvasBehind = true;
        ++m_previewFramesDrawn;
    } else {
        if (m_canvasHolds && m_canvasHolds->sameAs(inputsOf(canvasTexture->width(), canvasTexture->height())))
            m_canvasBehind = false; // `canvasTexture` holds this frame: only the copy is needed
        else
            renderCanvas();
        basicDrawer.draw(canvasTexture, drawable->texture(), drawable, {}, {}, nullptr, 1.0f);
        ++m_passCount;
    }
    // Only a presented frame is noted. After a failed presentation the old snapshot remains, so
    // the new frame is not mistaken for one already shown.
    if (drawable->isPresented()) {
        notePresentedFrame();
        m_shown = inputsOf(static_cast<int>(drawn.width), static_cast<int>(drawn.height));
    }
    ++m_framesDrawn;
}

platform::graphics::ImagePtr
DoubleExpoMetalCanvasView::flattenOverBackdrop(const platform::graphics::ImagePtr& image) {
    if (!image) return nullptr;
    auto px = image->pixels();
    const auto c = backdrop();
    const double bb = c.blue * 255, bg = c.green * 255, br = c.red * 255;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // The share of the backdrop that shows through: 0 for an opaque pixel, 1 for a fully
        // transparent one.
        const double k = 1.0 - px[i + 3] / 255.0;
        // The colour is added without scaling by alpha, which treats it as premultiplied. With
        // alpha 128, a value of 100 and a backdrop channel of 255, the result is 100 + 127 = 227.
        // Adding 0.5 rounds to nearest, and min() prevents overflow of the byte.
        px[i] = static_cast<std::uint8_t>(std::min(255.0, px[i] + bb * k + 0.5));
        px[i + 1] = static_cast<std::uint8_t>(std::min(255.0, px[i + 1] + bg * k + 0.5));
        px[i + 2] = static_cast<std::uint8_t>(std::min(255.0, px[i + 2] + br * k + 0.5));
        px[i + 3] = 255;
    }
    return platform::graphics::Image::create(image->pixelWidth(), image->pixelHeight(), std::move(px), 1.0);
}

platform::graphics::ImagePtr DoubleExpoMetalCanvasView::compositedImage() {
    // Reads the full-size texture as it stands and renders nothing itself.
    if (!canvasTexture) return nullptr;
    return flattenOverBackdrop(renderingResources.makeImage(canvasTexture, true));
}

} // namespace tintora
