/*
 * Lays the input image over the output image and crops the upper one at the divider, so that both
 * show in one frame. didCreate builds the layers; the first layout pass adds the badges and corner
 * radius, which are sized through the panel's coordinate space. That space and isAIArt are read in
 * that pass, so both have to be set before it.
 */
#include "serverprocessing/CanvasView.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;

CanvasView::CanvasView(const Rect& frame) : View(frame) {
    accessibilityIdentifier = "canvasView";
}

void CanvasView::didCreate() {
    View::didCreate();
    const Rect b = bounds();
    outputImageView = ImageView::create();
    outputImageView->setFrame(b);
    outputImageView->contentMode = ContentMode::ScaleToFill;
    outputImageView->accessibilityIdentifier = "outputImageView";
    inputImageView = ImageView::create();
    inputImageView->setFrame(b);
    inputImageView->setClipsToBounds(true);
    inputImageView->accessibilityIdentifier = "inputImageView";
    gestureView = make<GestureView>(b);
    // Adding order is stacking order: output at the bottom, input over it, gesture view on top.
    addSubview(outputImageView);
    addSubview(inputImageView);
    addSubview(gestureView);
    updateInputWidth(b.width() / 2);
}

double CanvasView::panelToCanvas() const {
    auto panel = canvasPanelCoordinateSpace.lock();
    if (!panel) return 1;
    // Converting two points one unit apart and subtracting cancels the canvas's position and
    // leaves the zoom. At zoom 0.5 the difference is 0.5 and the result 2, so a length multiplied
    // by it appears at its panel size. Without a panel, or with a difference that is not positive,
    // the factor is 1.
    const Point a = convertPointTo(Point{0, 0}, panel.get());
    const Point b = convertPointTo(Point{1, 0}, panel.get());
    const double z = b.x - a.x;
    return z > 0 ? 1 / z : 1;
}

void CanvasView::layoutSubviews() {
    View::layoutSubviews();
    if (!isInitialized) {
        isInitialized = true;
        configureOnce();
    }
}

void CanvasView::configureOnce() {
    gestureView->gestureViewDelegate = std::static_pointer_cast<CanvasView>(shared_from_this());
    gestureView->canvasPanelCoordinateSpace = canvasPanelCoordinateSpace;
    addBeforeBadge();
    addAfterBadge();
    setClipsToBounds(true);
    setCornerRadius(kCornerRadius * panelToCanvas());
    if (isAIArt) {
        if (gestureView->afterLabelView) gestureView->afterLabelView->setHidden(true);
        if (gestureView->beforeLabelView) gestureView->beforeLabelView->setHidden(true);
    }
}

void CanvasView::addBeforeBadge() {
    const double f = panelToCanvas();
    auto badge = ImageView::create(
        ImageEffects::vrn_imageWithName("beforeLabel", platform::foundation::Bundle::main()));
    badge->setFrame(Rect(0, 0, GestureView::kBadgeWidth * f, GestureView::kBadgeHeight * f));
    badge->contentMode = ContentMode::ScaleAspectFit;
    badge->accessibilityIdentifier = "beforeBadge";
    gestureView->afterLabelView = badge;
    // Inside the input view the badge is clipped along with that image as the divider moves over
    // it.
    inputImageView->insertSubview(badge, 0);
}

void CanvasView::addAfterBadge() {
    const double f = panelToCanvas();
    auto badge = ImageView::create(
        ImageEffects::vrn_imageWithName("afterLabel", platform::foundation::Bundle::main()));
    badge->setFrame(Rect(0, 0, GestureView::kBadgeWidth * f, GestureView::kBadgeHeight * f));
    badge->contentMode = ContentMode::ScaleAspectFit;
    badge->accessibilityIdentifier = "afterBadge";
    gestureView->beforeLabelView = badge;
    outputImageView->insertSubview(badge, 0);
}

void CanvasView::updateInputWidth(double dividerX) {
    double split = std::max(dividerX, 0.0);
    // Once the indicator exists its centre decides the split, and dividerX is only the fallback.
    if (gestureView && gestureView->indicatorView) split = gestureView->indicatorView->frame().midX();
    // Left alignment keeps the image unscaled, so narrowing the clipped frame cuts off its right
    // side instead of squeezing it. With a split of 300 on an 800 wide canvas, the output shows
    // from 300 on.
    inputImageView->contentMode = ContentMode::Left;
    inputImageView->setFrame(Rect(0, 0, split, bounds().height()));
}

} // namespace tintora
