/*
 * Keeps a split canvas and its frame clock matched to the current photo. A setup drops the old
 * pair, sizes the container from the photo and then builds a new pair inside it; with no photo
 * only the base set-up runs. From then on refresh() starts the clock, whose callbacks draw through
 * the canvas.
 */
#include "effects/core/SplitColorCanvasView.h"

#include "effects/core/CanvasDebugLine.h"

namespace tintora {

void SplitColorCanvasView::setupCanvas() {
    splitColorMetalCanvasView.reset();
    // The canvas is already gone here, so a callback from the old manager would find nothing to
    // draw.
    if (refreshManager) refreshManager->stop();
    refreshManager.reset();
    if (!projectModel || !projectModel->originalImageModel || !projectModel->originalImageModel->image) {
        canvasSize.reset();
        VRNCanvasContainerView::setupCanvas();
        return;
    }
    const auto size = projectModel->originalImageModel->image->size();
    canvasSize = platform::ui::Size{double(int(size.width)), double(int(size.height))};
    logCanvasContainerLine("SplitColorCanvasView>>", *this);
    VRNCanvasContainerView::setupCanvas();
    // What shows through the cut-out subject, and what a save is composed over.
    containerView->setBackgroundColor(platform::graphics::Color::black());
    splitColorMetalCanvasView = platform::ui::make<SplitColorMetalCanvasView>(projectModel);
    containerView->addSubview(splitColorMetalCanvasView);
    // Needs a view already owned by a shared_ptr, so not a constructor. The manager keeps its
    // delegate weakly, which avoids an ownership cycle.
    auto self = std::dynamic_pointer_cast<SplitColorCanvasView>(shared_from_this());
    refreshManager = RefreshManager::create(self, kRefreshDuration);
}

platform::graphics::ImagePtr SplitColorCanvasView::originalImage() {
    return projectModel && projectModel->originalImageModel ? projectModel->originalImageModel->image
                                                            : nullptr;
}

void SplitColorCanvasView::refreshManagerDidFire(double) {
    // The canvas's own model is drawn; a newly assigned projectModel shows only after
    // setupCanvas().
    if (splitColorMetalCanvasView && splitColorMetalCanvasView->projectModel)
        splitColorMetalCanvasView->renderPreview(*splitColorMetalCanvasView->projectModel);
}

void SplitColorCanvasView::refreshManagerDidStop() {
    if (splitColorMetalCanvasView && splitColorMetalCanvasView->projectModel)
        splitColorMetalCanvasView->render(*splitColorMetalCanvasView->projectModel);
}

void SplitColorCanvasView::refresh() {
    if (refreshManager) refreshManager->refresh();
}

} // namespace tintora
