/*
 * Builds the mask canvas, the zoom view and the loupe on the first layout pass that finds an
 * image, then keeps them in step. A touch is stored in this view's coordinates and passed to the
 * canvas, whose drawing callbacks place, move, fill and hide the loupe. Zoom callbacks centre the
 * photo and cap the scale, and the end of a pinch recomputes the brush sizes. The image, mask and
 * preview have to be set before that first pass, because setupViews hands them on once.
 */
#include "effects/editors/EraseCanvasView.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

void EraseCanvasView::layoutSubviews() {
    View::layoutSubviews();
    if (!isInitialized) setupViews();
}

void EraseCanvasView::setupViews() {
    // Without an image the flag stays false, so a later layout pass tries again. Once it is set,
    // no second set of views is built.
    if (!image) return;
    isInitialized = true;
    const auto photo = image->size();
    // The canvas has the photo's own size and the scroll view's zoom shrinks it to the screen.
    canvasView = ui::View::create(ui::Rect(0, 0, photo.width, photo.height));

    drawingView = ui::make<MaskEditingMetalView>(canvasView->bounds());
    drawingView->customDelegate = std::dynamic_pointer_cast<DrawingViewDelegate>(shared_from_this());
    drawingView->image = image;
    drawingView->maskImage = maskImage;
    // Has to agree with the tool that MaskEditingVC shows as selected at the start, the eraser.
    drawingView->setDrawingMode(MaskDrawer::OperationType::draw);
    drawingView->draw();
    drawingView->setBackgroundColor(Color::clear());
    canvasView->addSubview(drawingView);

    previewView = ui::ImageView::create(previewImage);
    previewView->setFrame(canvasView->bounds());
    previewView->setHidden(true);
    previewView->userInteractionEnabled = false;
    canvasView->addSubview(previewView);

    scrollView = ui::make<ui::ScrollView>(bounds());
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->showsHorizontalScrollIndicator = false;
    // The scroll view's own drag would compete with the painting pan added below.
    if (auto pan = scrollView->panGestureRecognizer()) pan->setEnabled(false);
    scrollView->setClipsToBounds(false);
    scrollView->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    addSubview(scrollView);
    scrollView->addSubview(canvasView);

    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    auto action = [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = std::dynamic_pointer_cast<EraseCanvasView>(weakSelf.lock()))
            self->handleTouchWithGesture(g);
    };
    auto pan = ui::PanGestureRecognizer::create([action](ui::PanGestureRecognizer& g) { action(g); });
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 1;
    scrollView->addGestureRecognizer(pan);
    auto tap = ui::TapGestureRecognizer::create([action](ui::TapGestureRecognizer& g) { action(g); });
    scrollView->addGestureRecognizer(tap);

    magnifyingView = ui::make<MagnifyingView>(topMagnifierFrame);
    magnifyingView->setBackgroundColor(Color::clear());
    magnifyingView->setHidden(true);
    magnifyingView->userInteractionEnabled = false;
    addSubview(magnifyingView);

    // The order matters: centring reads the canvas frame after zooming, and the brush sizes divide
    // by the zoom just set.
    setupZoom();
    centerContent();
    updateBrushMetrics(scrollView->zoomScale());
}

double EraseCanvasView::fitScale() const {
    if (!image || !scrollView) return 1;
    const auto photo = image->size();
    const auto b = scrollView->bounds();
    if (photo.width <= 0 || photo.height <= 0) return 1;
    // The smaller ratio lets both sides fit: a 4000 x 3000 photo in a 400 x 600 view gives
    // min(0.1, 0.2) = 0.1.
    return std::min(b.size.width / photo.width, b.size.height / photo.height);
}

void EraseCanvasView::setupZoom() {
    const double fit = fitScale();
    // With a fit of 0.1 the photo can shrink to 0.05, half its fitted size. The fixed upper bound
    // is loose here, and limitZoom sets the tighter one.
    scrollView->minimumZoomScale = fit / minZoomScaleFactor;
    scrollView->maximumZoomScale = maxZoomScaleFactor;
    scrollView->setZoomScale(fit);
}

void EraseCanvasView::centerContent() {
    if (!scrollView || !canvasView) return;
    const auto b = scrollView->bounds();
    const auto f = canvasView->frame();
    // At a fit of 0.1 the 400 x 300 canvas in a 400 x 600 view gets h = 0 and v = 150, so the
    // offset becomes y = -150. An axis the photo overfills gets no inset and keeps its offset.
    const double h = std::max(0.0, (b.size.width - f.size.width) / 2);
    const double v = std::max(0.0, (b.size.height - f.size.height) / 2);
    scrollView->setContentInset({v, h, v, h});
    // A photo smaller than the view along an axis sits in its middle along that axis: the
    // insets only allow it, the offset has to show them.
    auto offset = scrollView->contentOffset();
    if (h > 0) offset.x = -h;
    if (v > 0) offset.y = -v;
    scrollView->setContentOffset(offset);
}

void EraseCanvasView::limitZoom() {
    if (!scrollView) return;
    const double fit = fitScale();
    // With a fit of 0.1 the cap is 0.6. The small tolerance keeps a scale already set to the cap
    // from counting as above it through rounding.
    if (fit > 0 && scrollView->zoomScale() / fit > kMaxZoomOverFit + 1e-9)
        scrollView->setZoomScale(kMaxZoomOverFit * fit);
}

void EraseCanvasView::updateBrushMetrics(double zoomScale) {
    // The negated test also turns away NaN, so the division below never sees a zero or invalid
    // zoom.
    if (!image || !drawingView || !(zoomScale > 0)) return;
    const auto photo = image->size();
    const float L = static_cast<float>(std::max(photo.width, photo.height));
    const float brush = (normalizedBrushSize * (brushMaxScale - brushMinScale) + brushMinScale) * L;
    const float offset =
        (normalizedOffsetDistance * (offsetMaxDistance - offsetMinDistance) + offsetMinDistance) * L;
    // Dividing by the zoom cancels the magnification. With a 4000-pixel side and the slider at
    // 0.5, brush is 0.335 * 4000 = 1340; at the fitted zoom k is 0.5 and gives 670, at twice that
    // zoom 0.25 and 335, which looks the same on screen.
    const float k = static_cast<float>((fitScale() / minZoomScaleFactor) / zoomScale);
    drawingView->offsetDistanceInPixel = k * offset;
    drawingView->brushSizeInPixel = k * brush;
    drawingView->offsetSizeInPixel = k * L * 0.05f;
    drawingView->brushBorderSizeInPixel = k * L * 0.003f;
    drawingView->updateCircles();
}

ui::Rect EraseCanvasView::rightMagnifierFrame() const {
    return ui::Rect(bounds().size.width - 10 - topMagnifierFrame.size.width, topMagnifierFrame.origin.y,
                    topMagnifierFrame.size.width, topMagnifierFrame.size.height);
}

void EraseCanvasView::handleTouchWithGesture(ui::GestureRecognizer& recognizer) {
    // Stored before the canvas handles the touch, so that loupe callbacks raised meanwhile compare
    // against the current finger position.
    currentTouchLocation = recognizer.locationInView(this);
    if (drawingView) drawingView->handleTouch(recognizer);
}

std::shared_ptr<ui::View> EraseCanvasView::viewForZoomingInScrollView(ui::ScrollView*) {
    return canvasView;
}

void EraseCanvasView::scrollViewDidZoom(ui::ScrollView*) {
    centerContent();
    limitZoom();
}

void EraseCanvasView::setCirclesAlpha(double alpha) {
    if (!drawingView) return;
    if (drawingView->brushCircleView) drawingView->brushCircleView->setAlpha(alpha);
    if (drawingView->offsetCircleView) drawingView->offsetCircleView->setAlpha(alpha);
}

void EraseCanvasView::scrollViewWillBeginZooming(ui::ScrollView*, ui::View*) {
    setCirclesAlpha(0);
}

void EraseCanvasView::scrollViewDidEndZooming(ui::ScrollView*, ui::View*, double scale) {
    // The sizes are not recomputed during the pinch, so the circles stay hidden until they are
    // right again.
    updateBrushMetrics(scale);
    setCirclesAlpha(0.5);
    // The canvas draws at the size the screen shows it: a new zoom needs a frame of its own.
    if (drawingView) drawingView->draw();
}

void EraseCanvasView::drawingBegan() {
    if (!magnifyingView) return;
    // Each stroke starts with the loupe at the top left unless the finger lands there. It is only
    // placed here; drawingUpdated makes it visible.
    magnifyingView->setFrame(topMagnifierFrame.contains(currentTouchLocation) ? rightMagnifierFrame()
                                                                              : topMagnifierFrame);
}

void EraseCanvasView::drawingMoved() {
    if (!magnifyingView || !magnifyingView->frame().contains(currentTouchLocation)) return;
    // The side is judged by the loupe's centre, so the target is the opposite corner.
    const auto target =
        magnifyingView->center().x < bounds().size.width / 2 ? rightMagnifierFrame() : topMagnifierFrame;
    auto loupe = magnifyingView;
    ui::View::animateWithDuration(kLoupeMoveDuration, [loupe, target] { loupe->setFrame(target); });
}

void EraseCanvasView::drawingUpdated(const std::shared_ptr<platform::gpu::Texture>& texture, double x,
                                     double y, float widthOffset, float heightOffset) {
    if (!magnifyingView) return;
    magnifyingView->setHidden(false);
    if (magnifyingView->drawingView && drawingView)
        magnifyingView->drawingView->update(texture, x, y, widthOffset, heightOffset,
                                            drawingView->brushSizeInPixel.value_or(0));
}

void EraseCanvasView::drawingEnded() {
    if (magnifyingView) magnifyingView->setHidden(true);
}

} // namespace tintora
