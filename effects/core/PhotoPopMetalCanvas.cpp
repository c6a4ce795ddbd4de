/*
 * Renders the chosen preset either into a drawable or into the full-size `canvas` texture, and
 * tracks which of them is newer. Each frame picks its destination and records it in
 * m_canvasBehind; a save uses that flag to decide whether to render again before reading back.
 */
#include "effects/core/PhotoPopMetalCanvas.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"

namespace tintora {

namespace {
// Without a photo the frame is empty; otherwise fractions of the size are dropped.
platform::ui::Rect popCanvasFrame(const std::shared_ptr<PhotoPopProjectModel>& model) {
    if (!model || !model->originalImage || !model->originalImage->image) return {};
    const auto size = model->originalImage->image->size();
    return {{0, 0}, {double(int(size.width)), double(int(size.height))}};
}
} // namespace

PhotoPopMetalCanvas::PhotoPopMetalCanvas(std::shared_ptr<PhotoPopProjectModel> model)
    : BasicRenderingCanvas(popCanvasFrame(model)), projectModel(std::move(model)) {
    // Reads the member because the parameter has been moved from by now; the base class was
    // initialised before that move.
    const auto frame = popCanvasFrame(projectModel);
    canvas = renderingResources.makeTargetTexture(int(frame.size.width), int(frame.size.height));
    // One drawable pixel per photo pixel: the container's zoom scales the shown copy.
    contentScaleFactor = 1;
}

// Needs a model with a photo, which both callers check first.
void PhotoPopMetalCanvas::renderEffect(const std::shared_ptr<platform::gpu::Texture>& target,
                                       const std::shared_ptr<platform::gpu::Drawable>& drawable) {
    const auto& source = projectModel->originalImage->texturMTL;
    if (projectModel->effectType == PhotoPopEffectType::none) {
        platform::foundation::log::debug("PHOTOPOP NONE");
        basicDrawer.draw(source, target, drawable, {}, {}, nullptr, 1.0f);
    } else {
        photoPopDrawer.draw(source, projectModel->photoPopEffect->drawerValues(), target, drawable);
    }
}

void PhotoPopMetalCanvas::draw() {
    platform::foundation::trace::Span span("canvas.pop");
    if (!projectModel || !projectModel->originalImage || !canvas) return;
    ++renderCount;
    auto drawable = isInitialized && drawingLayer ? drawingLayer->nextDrawable() : nullptr;
    if (!drawable) {
        // Nothing can be shown yet, but the texture is now current and a save needs no extra
        // render.
        renderEffect(canvas, nullptr);
        m_canvasBehind = false;
        return;
    }
    renderEffect(drawable->texture(), drawable);
    // Three swatch taps shown through drawables cost three renders, and a save then adds one for
    // the last preset only.
    m_canvasBehind = true;
}

platform::graphics::ImagePtr PhotoPopMetalCanvas::renderedImage() {
    // Clearing the flag lets a second save without a new frame reuse the texture.
    if (m_canvasBehind && projectModel && projectModel->originalImage && canvas) {
        renderEffect(canvas, nullptr);
        m_canvasBehind = false;
    }
    return renderingResources.makeImage(canvas, true);
}

} // namespace tintora
