/*
 * Keeps a draggable divider and two badges placed over a picture that a surrounding panel zooms
 * and scrolls. The first layout builds the divider and attaches the drag to it; after that, drags
 * go through handlePanGesture and zoom changes through updateForZoomScale. Both paths clamp
 * against the visible part of the view and then tell the delegate. They share totalTranslation,
 * the divider's offset from the centre in view units, and the indicator's lastOrigin, its corner
 * in panel coordinates, so each path can carry on from where the other left the divider.
 */
#include "serverprocessing/GestureView.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;

GestureView::GestureView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    accessibilityIdentifier = "gestureView";
}

Point GestureView::toPanel(Point p) const {
    auto panel = canvasPanelCoordinateSpace.lock();
    return panel ? convertPointTo(p, panel.get()) : p;
}

Point GestureView::fromPanel(Point p) const {
    auto panel = canvasPanelCoordinateSpace.lock();
    return panel ? convertPointFrom(p, panel.get()) : p;
}

// Measured by converting two points one unit apart and taking their distance in the panel. Without
// a panel, or with a distance that is not positive, it answers 1, so callers can divide by it.
double GestureView::zoomScale() const {
    // Panel points per canvas unit.
    auto panel = canvasPanelCoordinateSpace.lock();
    if (!panel) return 1;
    const Point a = convertPointTo(Point{0, 0}, panel.get());
    const Point b = convertPointTo(Point{1, 0}, panel.get());
    const double z = b.x - a.x;
    return z > 0 ? z : 1;
}

// The arithmetic runs in panel points and only the result is converted back, so both arguments
// keep their screen size at any zoom. The shift moves the left edge without widening the area,
// which moves the right edge too.
Rect GestureView::visibleLimits(double shiftLeft, double narrowRight) const {
    auto panel = canvasPanelCoordinateSpace.lock();
    if (!panel) return bounds();
    const Rect mine = convertRectTo(bounds(), panel.get());
    Rect visible = panel->bounds().intersection(mine);
    // With no overlap there is still a usable, empty area to clamp to, at the view's own corner.
    if (visible.isNull()) visible = Rect(mine.origin.x, mine.origin.y, 0, 0);
    visible.origin.x -= shiftLeft;
    visible.size.width = std::max(0.0, visible.size.width - narrowRight);
    visible.size.height = std::max(0.0, visible.size.height);
    return convertRectFrom(visible, panel.get());
}

Rect GestureView::indicatorLimits() const {
    return visibleLimits(kDividerWidth / 2, 0);
}

Rect GestureView::leftBadgeLimits() const {
    return visibleLimits(0, 0);
}

Rect GestureView::rightBadgeLimits() const {
    return visibleLimits(0, kBadgeWidth);
}

void GestureView::layoutSubviews() {
    View::layoutSubviews();
    // Layout runs many times, but the divider and its recognizer may be added only once.
    if (isIntialised) return;
    isIntialised = true;
    setupIndicator();
    // The view owns the recognizer and the recognizer owns this closure, so a strong capture would
    // keep the view alive for good.
    std::weak_ptr<GestureView> weak = std::static_pointer_cast<GestureView>(shared_from_this());
    m_pan = PanGestureRecognizer::create([weak](PanGestureRecognizer& g) {
        if (auto self = weak.lock()) self->handlePanGesture(g);
    });
    m_pan->minimumNumberOfTouches = 1;
    m_pan->maximumNumberOfTouches = 1;
    indicatorView->addGestureRecognizer(m_pan);
    if (beforeLabelView) {
        auto f = beforeLabelView->frame();
        beforeLabelView->setFrame(Rect(bounds().width() - f.width(), 0, f.width(), f.height()));
    }
    setClipsToBounds(true);
}

void GestureView::setupIndicator() {
    const double w = kDividerWidth / zoomScale();
    const double x = bounds().width() / 2 - w / 2;
    indicatorView = make<TouchIndicatorView>(Rect(x, 0, w, bounds().height()));
    indicatorView->accessibilityIdentifier = "dividerView";
    indicatorView->lastOrigin = Point{x, 0};
    addSubview(indicatorView);
    indicatorView->canvasPanelCoordinateSpace = canvasPanelCoordinateSpace;
    moveIndicator(totalTranslation.x);
}

void GestureView::moveIndicator(double translationX) {
    if (!indicatorView) return;
    const Rect limits = indicatorLimits();
    const double w = indicatorView->frame().width();
    double x = bounds().width() / 2 - w / 2 + translationX;
    // For a fully visible view 400 wide at zoom 1, x runs from -22 to 378, so the centre of the
    // 44-wide divider can reach both edges, 0 and 400.
    x = std::min(std::max(x, limits.minX()), limits.minX() + limits.width());
    const double y = std::min(std::max(limits.minY(), 0.0), limits.maxY());
    indicatorView->setFrame(Rect(x, y, w, bounds().height()));
    indicatorView->lastOrigin = toPanel(Point{x, y});
}

void GestureView::handlePanGesture(PanGestureRecognizer& gesture) {
    if (gesture.state() == GestureState::Changed) {
        const Point t = gesture.translationInView(this);
        totalTranslation = totalTranslation + t;
        const Point location = gesture.locationInView(indicatorView.get());
        moveIndicator(totalTranslation.x);
        moveHandle(location);
        if (auto d = gestureViewDelegate.lock()) d->updateInputWidth(0);
    }
    // Zeroing the translation makes the next callback report only the new movement; otherwise the
    // sum above would count earlier movement again.
    gesture.setTranslation(Point{0, 0}, this);
}

void GestureView::moveHandle(Point location) {
    if (!indicatorView) return;
    indicatorView->moveHandle(location.y);
    if (indicatorView->circularImageView)
        indicatorView->lastOriginCircle = indicatorView->convertPointTo(
            indicatorView->circularImageView->frame().origin, canvasPanelCoordinateSpace.lock().get());
}

void GestureView::updateForZoomScale(double z) {
    if (!indicatorView || z <= 0) return;
    const Rect limits = indicatorLimits();
    const double w = kDividerWidth / z;
    // The stored corner is in panel points, so converting it back keeps the divider at its place
    // on screen while the picture scales beneath it.
    double x = fromPanel(indicatorView->lastOrigin).x;
    x = std::min(std::max(x, limits.minX()), limits.minX() + limits.width());
    const double y = std::min(std::max(limits.minY(), 0.0), limits.maxY());
    indicatorView->setFrame(Rect(x, y, w, bounds().height()));
    // Inverts the formula in moveIndicator so the next drag starts here: width 400, w 22 and x 100
    // give -89, and 200 - 11 - 89 is 100 again.
    totalTranslation = Point{x - (bounds().width() / 2 - w / 2), y};
    indicatorView->lastOrigin = toPanel(Point{x, y});
    indicatorView->updateForZoomScale(z);
    if (indicatorView->lineView)
        indicatorView->lineView->setFrame(Rect(w / 2 - w / 44, 0, w / 22, indicatorView->bounds().height()));
    if (auto d = gestureViewDelegate.lock()) d->updateInputWidth(0);
    updateBadges(z);
}

void GestureView::updateBadges(double z) {
    const double bw = kBadgeWidth / z, bh = kBadgeHeight / z;
    auto clampInto = [](Point p, const Rect& limits) {
        return Point{std::min(std::max(p.x, limits.minX()), limits.maxX()),
                     std::min(std::max(p.y, limits.minY()), limits.maxY())};
    };
    if (afterLabelView) {
        const Point o = clampInto(Point{0, 0}, leftBadgeLimits());
        afterLabelView->setFrame(Rect(o.x, o.y, bw, bh));
    }
    if (beforeLabelView) {
        // The limits are already narrower by one badge, so clamping the left corner keeps the
        // whole badge in view. At zoom 2, with the left 200 of 400 units visible, the corner moves
        // from 350.5 to 150.5 and the 49.5-wide badge ends at 200.
        const Point o = clampInto(Point{bounds().width() - bw, 0}, rightBadgeLimits());
        beforeLabelView->setFrame(Rect(o.x, o.y, bw, bh));
    }
}

} // namespace tintora
