/*
 * Renders a photo with a blurred background in two GPU steps: the whole photo is blurred into one
 * texture, then photo, blur and mask are composed into the final texture. The canvas and both
 * textures take their size from the photo at construction. Each draw refreshes the final texture
 * first and presents it only once the base class has seen a layout and the layer yields a
 * drawable.
 */
#include "effects/BackgroundBlurMetalCanvasView.h"

#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"

namespace tintora {

namespace {
// A missing model, photo or image gives an empty frame; fractional sizes are cut to whole numbers.
platform::ui::Rect blurCanvasFrame(const std::shared_ptr<BackgroundBlurProjectModel>& model) {
    if (!model || !model->originalImageModel || !model->originalImageModel->image) return {};
    const auto size = model->originalImageModel->image->size();
    return {{0, 0}, {double(int(size.width)), double(int(size.height))}};
}
} // namespace

BackgroundBlurMetalCanvasView::BackgroundBlurMetalCanvasView(
    std::shared_ptr<BackgroundBlurProjectModel> model)
    : BasicRenderingCanvas(blurCanvasFrame(model)), projectModel(std::move(model)) {
    // The parameter has been moved from by now, so the member is read; the base class was
    // initialised earlier, while the parameter was still intact.
    const auto frame = blurCanvasFrame(projectModel);
    const int w = int(frame.size.width), h = int(frame.size.height);
    finalViewTexture = resources.makeTargetTexture(w, h);
    blurTexture = resources.makeTargetTexture(w, h);
    contentScaleFactor = 1;
}

// Defined here, where GaussianBlur is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to delete it.
BackgroundBlurMetalCanvasView::~BackgroundBlurMetalCanvasView() = default;

void BackgroundBlurMetalCanvasView::draw() {
    if (!projectModel || !projectModel->originalImageModel || !projectModel->maskImageModel || !blurTexture ||
        !finalViewTexture || !resources.commandQueue)
        return;
    const auto& photo = projectModel->originalImageModel->texturMTL;
    const float sigma = projectModel->blurValue * gaussianMaxValue;
    // The filter is rebuilt only when sigma changes: strength 0.25 gives 25. The comparison uses
    // zero for a negative sigma.
    if (!m_blur || m_blur->sigma() != (sigma > 0 ? sigma : 0.0f))
        m_blur = std::make_unique<platform::gpu::GaussianBlur>(resources.device, sigma);
    if (auto cb = resources.commandQueue->commandBuffer()) {
        m_blur->encode(cb, photo, blurTexture);
        // The blur is committed before the compose step that reads blurTexture is issued.
        cb->commit();
    }
    backgroundBlur.draw(photo, blurTexture, projectModel->maskImageModel->texturMTL, finalViewTexture);
    ++renderCount;
    if (!isInitialized || !drawingLayer) return;
    auto drawable = drawingLayer->nextDrawable();
    if (!drawable) return;
    basicDrawer.draw(finalViewTexture, drawable->texture(), drawable, {}, {}, nullptr, 1.0f);
}

platform::graphics::ImagePtr BackgroundBlurMetalCanvasView::renderedImage() const {
    return resources.makeImage(finalViewTexture, true);
}

} // namespace tintora
