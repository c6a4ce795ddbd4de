/*
 * Moves a window over larger content by rewriting the bounds origin, with notifyDidScroll called
 * after each such write. The pan handler drags the offset from a saved start, then picks a resting
 * target and hands it to animateTo, whose tween writes the offset step by step. Zooming goes
 * through applyZoom, which scales the delegate's zoom view, resizes the content and places the
 * offset so that an anchor point stays put. m_animation holds the current scroll tween, and a drag
 * or pinch that starts stops it first. Recogniser and tween callbacks hold the view weakly and do
 * nothing once it is gone.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ScrollView::~ScrollView() {
    if (m_animation) m_animation->cancel();
}

void ScrollView::didCreate() {
    setClipsToBounds(true);
    // The view owns both recognisers, so a strong pointer in their actions would form a cycle and
    // keep the view alive.
    std::weak_ptr<View> weak = weak_from_this();
    m_pan = PanGestureRecognizer::create([weak](PanGestureRecognizer& g) {
        if (auto v = weak.lock()) static_cast<ScrollView*>(v.get())->handlePan(g);
    });
    m_pan->name = "scrollViewPan";
    addGestureRecognizer(m_pan);
    m_pinch = PinchGestureRecognizer::create([weak](PinchGestureRecognizer& g) {
        if (auto v = weak.lock()) static_cast<ScrollView*>(v.get())->handlePinch(g);
    });
    m_pinch->name = "scrollViewPinch";
    addGestureRecognizer(m_pinch);
}

// Judges the scrolling pan by its larger translation axis; a tie counts as vertical. Other
// recognisers go straight to the base class.
bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer* g) {
    if (m_pan && g == m_pan.get()) {
        Point t = m_pan->translationInView(this);
        bool sideways = std::abs(t.x) > std::abs(t.y);
        if (sideways ? !canScrollHorizontally() : !canScrollVertically()) return false;
    }
    return View::gestureRecognizerShouldBegin(g);
}

void ScrollView::setContentSize(Size s) {
    if (s == m_contentSize) return;
    m_contentSize = s;
    setNeedsLayout();
}

void ScrollView::notifyDidScroll() {
    didScroll();
    if (auto d = m_delegate.lock()) d->scrollViewDidScroll(this);
    if (m_offsetObservers.empty()) return;
    // An observer may remove itself while it is told.
    auto observers = m_offsetObservers;
    // The loop runs over a copy, so the live map is checked for each token: an observer removed by
    // an earlier one is no longer called, and one added meanwhile waits for the next change.
    for (const auto& [token, observer] : observers)
        if (m_offsetObservers.count(token) && observer) observer(contentOffset());
}

std::uint64_t ScrollView::addContentOffsetObserver(ContentOffsetObserver observer) {
    const auto token = m_nextOffsetObserver++;
    m_offsetObservers.emplace(token, std::move(observer));
    return token;
}

void ScrollView::removeContentOffsetObserver(std::uint64_t token) {
    m_offsetObservers.erase(token);
}

void ScrollView::setContentOffset(Point p, bool animated) {
    if (animated) {
        animateTo(p, kScrollAnimationDuration, false);
        return;
    }
    // An unchanged offset returns without telling anyone, which also ends the loop when a listener
    // sets the same offset again.
    if (p == contentOffset()) return;
    Rect b = bounds();
    b.origin = p;
    setBounds(b);
    notifyDidScroll();
}

void ScrollView::setContentInset(const EdgeInsets& e) {
    m_contentInset = e;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const {
    return {-m_contentInset.left, -m_contentInset.top};
}

Point ScrollView::maximumContentOffset() const {
    Point mn = minimumContentOffset();
    double mx = m_contentSize.width + m_contentInset.right - bounds().width();
    double my = m_contentSize.height + m_contentInset.bottom - bounds().height();
    // Content 1000 high with a bottom inset of 20 in a view 600 high gives 420. For content
    // smaller than the view the minimum wins, so the range shrinks to one point and std::clamp
    // never gets an upper bound below the lower one.
    return {std::max(mn.x, mx), std::max(mn.y, my)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

// Inside the range p equals its clamped value and passes unchanged. With a maximum of 400, a drag
// to 460 shows 430.
Point ScrollView::rubberBand(Point p) const {
    Point c = clampedOffset(p);
    if (!bounces) return c;
    // Past an edge the content follows the finger at half speed.
    return {c.x + (p.x - c.x) * 0.5, c.y + (p.y - c.y) * 0.5};
}

void ScrollView::stopScrolling() {
    if (m_animation) {
        auto a = m_animation;
        // The member is cleared before cancel, so code that runs during the cancel finds no
        // current animation; the local pointer keeps the tween alive until then.
        m_animation = nullptr;
        a->cancel();
    }
    m_decelerating = false;
}

void ScrollView::animateTo(Point target, double duration, bool decelerating) {
    stopScrolling();
    Point start = contentOffset();
    // With no distance to cover no tween runs. A deceleration still reports its end, because its
    // start has been announced; a plain animated move reports nothing.
    if (target == start) {
        if (decelerating) {
            if (auto d = m_delegate.lock()) d->scrollViewDidEndDecelerating(this);
        }
        return;
    }
    m_decelerating = decelerating;
    std::weak_ptr<View> weak = weak_from_this();
    auto step = [weak, start, target](double t) {
        auto v = weak.lock();
        if (!v) return;
        auto* sv = static_cast<ScrollView*>(v.get());
        Point p{start.x + (target.x - start.x) * t, start.y + (target.y - start.y) * t};
        if (p == sv->contentOffset()) return;
        Rect b = sv->bounds();
        b.origin = p;
        sv->setBounds(b);
        sv->notifyDidScroll();
    };
    auto done = [weak, decelerating](bool finished) {
        auto v = weak.lock();
        // An unfinished tween leaves the state alone: stopScrolling has already cleared it, and
        // m_animation may hold a newer tween.
        if (!v || !finished) return;
        auto* sv = static_cast<ScrollView*>(v.get());
        // State is cleared before the delegate is told, so a new animation started from the
        // callback is not wiped out afterwards.
        sv->m_animation = nullptr;
        sv->m_decelerating = false;
        if (auto d = sv->m_delegate.lock()) {
            if (decelerating)
                d->scrollViewDidEndDecelerating(sv);
            else
                d->scrollViewDidEndScrollingAnimation(sv);
        }
    };
    m_animation =
        Tween::run(duration, step, done, decelerating ? Tween::Curve::EaseOut : Tween::Curve::EaseInOut);
}

void ScrollView::handlePan(PanGestureRecognizer& g) {
    // Holds the view for the whole call, since a delegate may drop the last other reference to it.
    auto keep = weak_from_this().lock();
    switch (g.state()) {
    case GestureState::Began: {
        // m_dragging stays false here, so the later states of the same pan are ignored too.
        if (!scrollEnabled) return;
        stopScrolling();
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (auto d = m_delegate.lock()) d->scrollViewWillBeginDragging(this);
        [[fallthrough]];
    }
    case GestureState::Changed: {
        if (!m_dragging) return;
        Point t = g.translationInView(this);
        // Each change is worked out from the offset at the start of the drag and the total
        // translation, so rubber-banding is not applied on top of itself. The offset moves against
        // the finger: dragging up by 30 adds 30 to y.
        Point p = m_dragStartOffset;
        if (canScrollHorizontally()) p.x -= t.x;
        if (canScrollVertically()) p.y -= t.y;
        if (directionalLockEnabled) {
            // The axis is chosen from the total translation at each change, and the other one
            // returns to its starting offset.
            if (std::abs(t.x) > std::abs(t.y))
                p.y = m_dragStartOffset.y;
            else
                p.x = m_dragStartOffset.x;
        }
        setContentOffset(rubberBand(p));
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        if (!m_dragging) return;
        m_dragging = false;
        // Velocity of the content offset (opposite to the finger), points per second.
        Point fv = g.velocityInView(this);
        Point v{canScrollHorizontally() ? -fv.x : 0, canScrollVertically() ? -fv.y : 0};
        // A cancelled pan carries no flick, but still settles to a page or back inside the edges.
        if (g.state() == GestureState::Cancelled) v = {0, 0};
        Point target;
        Point cur = contentOffset();
        if (pagingEnabled) {
            double pw = bounds().width(), ph = bounds().height();
            // Above 200 points per second the page ahead in the direction of travel is taken,
            // otherwise the nearest, and never more than one from the starting page. With pages of
            // 320, a drag from 320 to 450 is at 1.41: a velocity of 300 goes to 640, a standstill
            // back to 320.
            auto page = [](double off, double size, double vel, double startOff) {
                if (size <= 0) return off;
                double f = off / size;
                double p0 = std::round(startOff / size);
                double p = vel > 200 ? std::ceil(f) : vel < -200 ? std::floor(f) : std::round(f);
                p = std::clamp(p, p0 - 1, p0 + 1);
                return p * size;
            };
            target = {page(cur.x, pw, v.x, m_dragStartOffset.x), page(cur.y, ph, v.y, m_dragStartOffset.y)};
        } else {
            // The distance a flick carries: the sum of the velocity decaying by
            // `decelerationRate` each millisecond.
            double k = decelerationRate / (1 - decelerationRate) / 1000.0;
            // At a rate of 0.998 k is 0.499, so 1000 points per second carries 499 points. The
            // rate must stay below 1, or the division breaks down.
            target = {cur.x + v.x * k, cur.y + v.y * k};
        }
        target = clampedOffset(target);
        if (auto d = m_delegate.lock()) d->scrollViewWillEndDragging(this, v, &target);
        // The delegate can write any point through the pointer, so the target is clamped again.
        target = clampedOffset(target);
        // A release past an edge has a clamped target that differs from the current offset, so the
        // content glides back even at zero velocity.
        bool decelerate = target != cur;
        if (auto d = m_delegate.lock()) d->scrollViewDidEndDragging(this, decelerate);
        if (decelerate) {
            if (auto d = m_delegate.lock()) d->scrollViewWillBeginDecelerating(this);
            double speed = std::hypot(v.x, v.y);
            double dist = std::hypot(target.x - cur.x, target.y - cur.y);
            // Twice the distance over the speed makes the average speed half the release speed:
            // 499 points at 1000 per second take about 1 second. Slow releases use 0.3 seconds.
            double duration = pagingEnabled ? 0.3 : std::clamp(speed > 1 ? 2 * dist / speed : 0.3, 0.25, 2.0);
            animateTo(target, duration, true);
        }
        break;
    }
    default:
        break;
    }
}

std::shared_ptr<View> ScrollView::zoomView() {
    auto d = m_delegate.lock();
    return d ? d->viewForZoomingInScrollView(this) : nullptr;
}

// Puts the zoom view's anchor point under the given point of the bounds. Anchor 100 at scale 2,
// wanted 50 from the left edge, needs offset 150; clamping may then shift it.
void ScrollView::applyZoom(double scale, Point anchorInZoomView, Point anchorInBounds) {
    auto zv = zoomView();
    if (!zv) return;
    if (m_unzoomedSize.isEmpty()) m_unzoomedSize = zv->bounds().size;
    m_zoomScale = scale;
    zv->setTransform(AffineTransform::scale(scale, scale));
    Size u = zv->bounds().size;
    // A centre at half the scaled size keeps the zoom view's top left corner at the content
    // origin.
    zv->setCenter({u.width * scale / 2, u.height * scale / 2});
    // Written directly, so overrides of setContentSize are not called for a zoom.
    m_contentSize = {u.width * scale, u.height * scale};
    Point off{anchorInZoomView.x * scale - anchorInBounds.x, anchorInZoomView.y * scale - anchorInBounds.y};
    Rect b = bounds();
    b.origin = clampedOffset(off);
    setBounds(b);
    notifyDidScroll();
    if (auto d = m_delegate.lock()) d->scrollViewDidZoom(this);
    // The delegate may set new insets as the content changes size (centring it while it is
    // smaller than the screen): the offset keeps within them, or a zoom back out leaves the
    // content off centre by the insets' last change.
    const Point valid = clampedOffset(contentOffset());
    if (valid != contentOffset()) {
        b = bounds();
        b.origin = valid;
        setBounds(b);
        notifyDidScroll();
    }
}

void ScrollView::setZoomScale(double s, bool animated) {
    auto zv = zoomView();
    if (!zv) return;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    s = std::clamp(s, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    // Keep the centre of the visible area in place.
    Point off = contentOffset();
    Point centerInBounds{bounds().width() / 2, bounds().height() / 2};
    // Dividing by the current scale gives zoom view coordinates: offset 100 in a view 200 wide at
    // scale 2 has its centre at 100.
    Point anchor{(off.x + centerInBounds.x) / m_zoomScale, (off.y + centerInBounds.y) / m_zoomScale};
    if (!animated) {
        applyZoom(s, anchor, centerInBounds);
        return;
    }
    double from = m_zoomScale;
    std::weak_ptr<View> weak = weak_from_this();
    Tween::run(kScrollAnimationDuration, [weak, from, s, anchor, centerInBounds](double t) {
        if (auto v = weak.lock())
            static_cast<ScrollView*>(v.get())->applyZoom(from + (s - from) * t, anchor, centerInBounds);
    });
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto zv = zoomView();
    if (!zv || rect.isEmpty()) return;
    // The smaller ratio lets the whole rect fit: 100 by 100 in bounds of 300 by 600 gives 3, not
    // 6. Empty rects were turned away above, so neither division is by zero.
    double s = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
    s = std::clamp(s, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    Point anchor = rect.center();
    Point centerInBounds{bounds().width() / 2, bounds().height() / 2};
    if (!animated) {
        applyZoom(s, anchor, centerInBounds);
        return;
    }
    double from = m_zoomScale;
    std::weak_ptr<View> weak = weak_from_this();
    Tween::run(kScrollAnimationDuration, [weak, from, s, anchor, centerInBounds](double t) {
        if (auto v = weak.lock())
            static_cast<ScrollView*>(v.get())->applyZoom(from + (s - from) * t, anchor, centerInBounds);
    });
}

void ScrollView::handlePinch(PinchGestureRecognizer& g) {
    auto zv = zoomView();
    if (!zv || minimumZoomScale >= maximumZoomScale) return;
    auto keep = weak_from_this().lock();
    Point loc = g.locationInView(this);
    // Locations in this view include the offset, because its bounds origin is the offset;
    // subtracting it gives the distance from the visible corner.
    Point inBounds{loc.x - contentOffset().x, loc.y - contentOffset().y};
    switch (g.state()) {
    case GestureState::Began:
        stopScrolling();
        m_zooming = true;
        m_pinchStartScale = m_zoomScale;
        // Kept unscaled, so the same spot of content follows the fingers as both the scale and
        // their position change.
        m_pinchAnchor = {loc.x / m_zoomScale, loc.y / m_zoomScale};
        if (auto d = m_delegate.lock()) d->scrollViewWillBeginZooming(this, zv.get());
        break;
    case GestureState::Changed: {
        double s = m_pinchStartScale * g.scale();
        double lo = minimumZoomScale, hi = maximumZoomScale;
        // Past the limits the zoom resists (bouncesZoom) or stops.
        if (bouncesZoom) {
            if (s < lo) s = lo * std::pow(s / lo, 0.3);
            // With a limit of 4, a pinch to 8 shows about 4.92.
            if (s > hi) s = hi * std::pow(s / hi, 0.3);
        } else {
            s = std::clamp(s, lo, hi);
        }
        applyZoom(s, m_pinchAnchor, inBounds);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        m_zooming = false;
        double s = std::clamp(m_zoomScale, minimumZoomScale, maximumZoomScale);
        // A scale past the limits returns in one step, before the delegate hears the final scale.
        if (s != m_zoomScale) applyZoom(s, m_pinchAnchor, inBounds);
        if (auto d = m_delegate.lock()) d->scrollViewDidEndZooming(this, zv.get(), m_zoomScale);
        break;
    }
    default:
        break;
    }
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect vis = bounds();
    Point off = contentOffset();
    if (rect.maxX() > vis.maxX()) off.x += rect.maxX() - vis.maxX();
    // The near edge is checked last and wins when the rect is larger than the view: for a view of
    // 0 to 100 and a rect of 50 to 200, the offset goes to 100 and then back to 50.
    if (rect.minX() < off.x) off.x = rect.minX();
    if (rect.maxY() > vis.maxY()) off.y += rect.maxY() - vis.maxY();
    if (rect.minY() < off.y) off.y = rect.minY();
    off = clampedOffset(off);
    if (off != contentOffset()) setContentOffset(off, animated);
}

} // namespace platform::ui
