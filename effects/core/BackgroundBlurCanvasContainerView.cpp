/*
 * Puts a blur canvas for the current model into the zoomable container and forwards refreshes and
 * settled zooms to it. `setupCanvas` has to run with a photo in the model first; until then the
 * other calls find no canvas and do nothing. A run of `refresh` calls should end with
 * `finishRefresh`, since each may render just a preview.
 */
#include "effects/core/BackgroundBlurCanvasContainerView.h"

#include "effects/core/CanvasDebugLine.h"

namespace tintora {

namespace {
constexpr const char* kBlurContainerLine = "BackgroundBlurCanvasContainerView>>";
}

void BackgroundBlurCanvasContainerView::setupCanvas() {
    // Dropped before the checks, so that a model without a photo does not leave the previous
    // photo's canvas in use.
    drawingCanvas.reset();
    if (!projectModel || !projectModel->originalImageModel || !projectModel->originalImageModel->image) {
        canvasSize.reset();
        VRNCanvasContainerView::setupCanvas();
        return;
    }
    const auto size = projectModel->originalImageModel->image->size();
    canvasSize = platform::ui::Size{double(int(size.width)), double(int(size.height))};
    logCanvasContainerLine(kBlurContainerLine, *this);
    VRNCanvasContainerView::setupCanvas();
    drawingCanvas = platform::ui::make<BackgroundBlurMetalCanvasView>(projectModel);
    containerView->addSubview(drawingCanvas);
}

platform::graphics::ImagePtr BackgroundBlurCanvasContainerView::originalImage() {
    return projectModel && projectModel->originalImageModel ? projectModel->originalImageModel->image
                                                            : nullptr;
}

void BackgroundBlurCanvasContainerView::refresh() {
    logCanvasContainerLine(kBlurContainerLine, *this);
    if (drawingCanvas) drawingCanvas->drawPreview();
}

void BackgroundBlurCanvasContainerView::finishRefresh() {
    // This renders without presenting, so the screen keeps the last frame shown.
    if (drawingCanvas) drawingCanvas->bringUpToDate();
}

void BackgroundBlurCanvasContainerView::scrollViewDidEndZooming(platform::ui::ScrollView* sv,
                                                                platform::ui::View* view, double scale) {
    VRNCanvasContainerView::scrollViewDidEndZooming(sv, view, scale);
    // Frames have the size the screen showed when they were drawn: a new zoom needs its own.
    if (drawingCanvas) drawingCanvas->showAtScreenSize();
}

} // namespace tintora
