/*
 * Renders a double exposure through a chain of textures: the overlay is transformed into the
 * first, faded into the second and blended with the subject cut-out into canvasTexture. The
 * on-screen draw and an offscreen render share renderCanvas, and only the former goes on to copy
 * the result to a drawable. The textures appear in didCreate, so nothing renders before it. Image
 * export reads canvasTexture as the last render left it and flattens it over the backdrop.
 */
#include "effects/DoubleExpoMetalCanvasView.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"

namespace tintora {

namespace ui = platform::ui;

// The base class reads the model before it is moved into the member; a null model gives an empty
// frame.
DoubleExpoMetalCanvasView::DoubleExpoMetalCanvasView(std::shared_ptr<DoubleExpoModel> model)
    : BasicRenderingCanvas(model ? ui::Rect(0, 0, model->photoSize().width, model->photoSize().height)
                                 : ui::Rect()),
      projectModel(std::move(model)) {}

void DoubleExpoMetalCanvasView::didCreate() {
    // One drawable pixel per photo pixel.
    contentScaleFactor = 1;
    // The scale must be set before this call, since the base class builds the layer here and reads
    // contentScaleFactor while sizing it.
    BasicRenderingCanvas::didCreate();
    setBackgroundColor(backdrop());
    // Without a photo the textures stay null, which makes canRender false.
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

bool DoubleExpoMetalCanvasView::renderCanvas() {
    if (!canRender()) return false;
    const auto photo = projectModel->photoSize();
    const auto overlay = projectModel->overlayImageModel->image->size();
    // Both arguments are width over height, so a 4000 by 2000 photo passes 2.
    const auto m = projectModel->overlayImageModel->transformation->transformMatrix(
        static_cast<float>(photo.width / photo.height), static_cast<float>(overlay.width / overlay.height));
    transformDrawer.draw(projectModel->overlayImageModel->texturMTL, m, transformedOverlayTexture);
    // Opacity has its own pass so that the blend below receives an overlay already faded.
    basicDrawer.draw(transformedOverlayTexture, opacityTexture, nullptr, {}, {}, nullptr,
                     projectModel->overlayImageModel->opacity);
    doubleExpoDrawer.draw(projectModel->maskedImageModel->texturMTL, opacityTexture, canvasTexture);
    return true;
}

void DoubleExpoMetalCanvasView::draw() {
    // A drawable is requested only when a frame can be rendered, so none is taken in vain; an
    // unmet condition ends in the same log line as a missing drawable.
    auto drawable = (isInitialized && drawingLayer && canRender()) ? drawingLayer->nextDrawable() : nullptr;
    if (!drawable) {
        platform::foundation::log::info("DoubleExpoMetalCanvasView:: drawable not found!");
        return;
    }
    // The result can be ignored because canRender was checked above.
    renderCanvas();
    basicDrawer.draw(canvasTexture, drawable->texture(), drawable, {}, {}, nullptr, 1.0f);
    ++m_framesDrawn;
}

platform::graphics::ImagePtr
DoubleExpoMetalCanvasView::flattenOverBackdrop(const platform::graphics::ImagePtr& image) {
    if (!image) return nullptr;
    auto px = image->pixels();
    const auto c = backdrop();
    const double bb = c.blue * 255, bg = c.green * 255, br = c.red * 255;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // The share of backdrop showing through. Colours are premultiplied, so the backdrop's part
        // is simply added: blue 100 at alpha 153 gives k = 0.4, and 100 + 255 * 0.4 + 0.5 is
        // stored as 202. A fully clear pixel becomes the backdrop, with min holding the rounding
        // term within 255.
        const double k = 1.0 - px[i + 3] / 255.0;
        px[i] = static_cast<std::uint8_t>(std::min(255.0, px[i] + bb * k + 0.5));
        px[i + 1] = static_cast<std::uint8_t>(std::min(255.0, px[i + 1] + bg * k + 0.5));
        px[i + 2] = static_cast<std::uint8_t>(std::min(255.0, px[i + 2] + br * k + 0.5));
        px[i + 3] = 255;
    }
    return platform::graphics::Image::create(image->pixelWidth(), image->pixelHeight(), std::move(px), 1.0);
}

// Does not render by itself: call renderCanvas or draw first to have current values. Null when the
// textures were not made.
platform::graphics::ImagePtr DoubleExpoMetalCanvasView::compositedImage() {
    if (!canvasTexture) return nullptr;
    return flattenOverBackdrop(renderingResources.makeImage(canvasTexture, true));
}

} // namespace tintora
