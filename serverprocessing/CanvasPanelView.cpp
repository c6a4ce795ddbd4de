/*
 * Fits an image pair into a scroll view and keeps it centred while it is zoomed. While
 * isInitialized is unset, a layout pass that finds an input image in the model builds the scroll
 * view, then the canvas, then sets the fitting zoom and centres the result. Later zooming and
 * scrolling come back through the delegate methods, which redo the insets, content size and corner
 * radius. The comingFromAIArt flag is read while the canvas is built, so it has to be set before
 * that.
 */
#include "serverprocessing/CanvasPanelView.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;

CanvasPanelView::CanvasPanelView(const Rect& frame) : View(frame) {
    accessibilityIdentifier = "canvasPanelView";
    setClipsToBounds(true);
}

void CanvasPanelView::layoutSubviews() {
    View::layoutSubviews();
    if (!isInitialized && inputOutputPairModel && inputOutputPairModel->pairInputImage()) {
        // The order matters: the canvas is added to the scroll view, and the zoom and insets need
        // both of them.
        setupScrollView();
        setupCanvasView(inputOutputPairModel->pairInputImage()->size());
        updateZoomScale(false, scrollView->bounds().size);
        centerContent();
    }
    isInitialized = inputOutputPairModel != nullptr;
    // The panel was resized after its views were built (the screen laid out again): fit the
    // picture to the new size.
    if (scrollView && scrollView->frame().size != bounds().size) {
        scrollView->setFrame(bounds());
        updateZoomScale(false, scrollView->bounds().size);
        centerContent();
    }
}

void CanvasPanelView::setupScrollView() {
    // On a rebuild the old views are detached before their pointers are dropped; resetting the
    // pointers alone would not take them out of the view tree.
    if (scrollView) {
        if (canvasView) canvasView->removeFromSuperview();
        scrollView->removeFromSuperview();
        canvasView.reset();
        scrollView.reset();
    }
    scrollView = ScrollView::create(bounds());
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->setClipsToBounds(true);
    scrollView->accessibilityIdentifier = "canvasScrollView";
    // Needs the panel to be owned by a shared_ptr, so this cannot run from the constructor.
    scrollView->setDelegate(std::static_pointer_cast<CanvasPanelView>(shared_from_this()));
    if (auto pan = scrollView->panGestureRecognizer()) pan->maximumNumberOfTouches = 2;
    addSubview(scrollView);
}

void CanvasPanelView::setupCanvasView(Size size) {
    if (!scrollView) return;
    // The canvas has the input image's own size, so one canvas unit is one image unit and the zoom
    // scale alone does the fitting.
    canvasView = make<CanvasView>(Rect(0, 0, size.width, size.height));
    scrollView->addSubview(canvasView);
    canvasView->canvasViewDelegate = std::static_pointer_cast<CanvasPanelView>(shared_from_this());
    canvasView->canvasPanelCoordinateSpace = shared_from_this();
    auto input = inputOutputPairModel ? inputOutputPairModel->pairInputImage() : nullptr;
    auto output = inputOutputPairModel ? inputOutputPairModel->pairOutputImage() : nullptr;
    canvasView->inputImageView->setImage(input);
    // Until there is an output, the input stands in for it, so the panel is not blank.
    canvasView->outputImageView->setImage(output ? output : input);
    if (comingFromAIArt) {
        canvasView->inputImageView->setHidden(true);
        canvasView->gestureView->setHidden(true);
        canvasView->isAIArt = true;
    }
}

void CanvasPanelView::updateZoomScale(bool animated, Size size) {
    if (!scrollView || !inputOutputPairModel || !inputOutputPairModel->pairInputImage()) return;
    const Size image = inputOutputPairModel->pairInputImage()->size();
    if (image.width <= 0 || image.height <= 0) return;
    // The smaller ratio makes the whole picture fit. An 800 x 800 image in a 400 x 600 panel gives
    // min(0.5, 0.75) = 0.5 and is shown at 400 x 400.
    minScale = std::min(size.width / image.width, size.height / image.height);
    scrollView->minimumZoomScale = minScale;
    scrollView->maximumZoomScale = kMaximumZoom;
    if (animated) {
        // The animation holds its own reference to the scroll view and a copy of the scale, so it
        // does not depend on the panel's members.
        auto sv = scrollView;
        const double scale = minScale;
        View::animateWithDuration(kFitAnimationDuration, [sv, scale] { sv->setZoomScale(scale); });
    } else {
        scrollView->setZoomScale(minScale);
    }
}

void CanvasPanelView::centerContent() {
    if (!scrollView || !canvasView) return;
    const Size sb = scrollView->bounds().size;
    const Rect cf = canvasView->frame();
    // Half of the spare room goes on each side, and none where the picture fills the axis. A 400 x
    // 400 picture in a 400 x 600 panel gets h = 0 and v = 100, and so a vertical offset of -100.
    const double h = cf.width() < sb.width ? (sb.width - cf.width()) / 2 : 0;
    const double v = cf.height() < sb.height ? (sb.height - cf.height()) / 2 : 0;
    scrollView->setContentInset(EdgeInsets{v, h, v, h});
    // A picture smaller than the panel rests centred on that axis.
    Point offset = scrollView->contentOffset();
    if (h > 0) offset.x = -h;
    if (v > 0) offset.y = -v;
    if (!(offset == scrollView->contentOffset())) scrollView->setContentOffset(offset);
}

void CanvasPanelView::updateContentSize() {
    if (!scrollView || !inputOutputPairModel || !inputOutputPairModel->pairInputImage()) return;
    const Size image = inputOutputPairModel->pairInputImage()->size();
    const double z = scrollView->zoomScale();
    scrollView->setContentSize(Size{image.width * z, image.height * z});
}

void CanvasPanelView::refreshOutputImage() {
    // Before the canvas exists there is nothing to update; setupCanvasView reads the output from
    // the model itself.
    if (!canvasView) return;
    canvasView->outputImageView->setImage(inputOutputPairModel ? inputOutputPairModel->pairOutputImage()
                                                               : nullptr);
}

void CanvasPanelView::showOutputOnly() {
    if (!canvasView) return;
    canvasView->inputImageView->setHidden(true);
    canvasView->gestureView->setHidden(true);
    canvasView->isAIArt = true;
}

std::shared_ptr<View> CanvasPanelView::viewForZoomingInScrollView(ScrollView*) {
    return canvasView;
}

void CanvasPanelView::scrollViewDidZoom(ScrollView*) {
    centerContent();
    updateContentSize();
}

void CanvasPanelView::scrollViewDidScroll(ScrollView*) {
    if (!scrollView || !canvasView) return;
    const double z = scrollView->zoomScale();
    if (z <= 0) return;
    // The radius is divided by the zoom because the canvas is drawn scaled: at zoom 0.5 it is
    // doubled here and appears at kCornerRadius on screen.
    canvasView->setCornerRadius(CanvasView::kCornerRadius / z);
    canvasView->gestureView->updateForZoomScale(z);
}

} // namespace tintora
