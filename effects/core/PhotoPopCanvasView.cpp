/*
 * Rebuilds the zoomable frame around the model's current photo. The old pop canvas goes first, so
 * a model without a photo ends with no canvas and no size.
 */
#include "effects/core/PhotoPopCanvasView.h"

#include "effects/core/CanvasDebugLine.h"

namespace tintora {

void PhotoPopCanvasView::setupCanvas() {
    photoPopMetalCanvas.reset();
    if (!projectModel || !projectModel->originalImage || !projectModel->originalImage->image) {
        canvasSize.reset();
        VRNCanvasContainerView::setupCanvas();
        return;
    }
    const auto size = projectModel->originalImage->image->size();
    // Fractions are cut off, as in the pop canvas's own frame, so the two sizes agree.
    canvasSize = platform::ui::Size{double(int(size.width)), double(int(size.height))};
    logCanvasContainerLine("PhotoPopCanvasView>>", *this);
    // Runs once canvasSize is set and before containerView is used.
    VRNCanvasContainerView::setupCanvas();
    photoPopMetalCanvas = platform::ui::make<PhotoPopMetalCanvas>(projectModel);
    containerView->addSubview(photoPopMetalCanvas);
}

platform::graphics::ImagePtr PhotoPopCanvasView::originalImage() {
    return projectModel && projectModel->originalImage ? projectModel->originalImage->image : nullptr;
}

} // namespace tintora
