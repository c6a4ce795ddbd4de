// Where a view is: converting points and rectangles between views, hit testing, and the
// window areas a view covers (what a change makes the window redraw).

#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// The transform from a view's bounds coordinates into its superview's, for given values.
AffineTransform toSuperview(const Rect& bounds, Point center, const AffineTransform& t, Point anchor) {
    // The anchor's position in bounds coordinates lands on `center`, and the transform turns and
    // scales around it. With bounds (0, 0, 100, 50), anchor (0.5, 0.5), center (60, 45) and no
    // transform, the point (0, 0) goes to (-50, -25) and then to (10, 20). With a bounds origin of
    // (0, 30), it is the point (0, 30) that lands there, which is how moving the origin scrolls
    // the content.
    double ax = bounds.origin.x + anchor.x * bounds.size.width;
    double ay = bounds.origin.y + anchor.y * bounds.size.height;
    return AffineTransform::translation(-ax, -ay).concat(t).concat(
        AffineTransform::translation(center.x, center.y));
}

// The smallest rectangle holding the four corners of `r` after `map` (a rotated rectangle's
// corners need not stay its corners).
template <class Map> Rect boundsOfMappedCorners(const Rect& r, const Map& map) {
    const Point corners[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    // Infinite starting values let the first corner set all four extremes.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Point& corner : corners) {
        const Point q = map(corner);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

// ---------------------------------------------------------------- coordinates

Point View::convertPointTo(Point p, const View* to) const {
    // Climbs to the root and stops there without applying the root's own center or transform, so
    // "window coordinates" are the bounds coordinates of the topmost view, also for a tree that is
    // in no window.
    for (const View* v = this; v->m_superview; v = v->m_superview)
        p = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).apply(p);
    // Into `to`: from the window (root) coordinates `p` is in now.
    return to ? to->convertPointFrom(p, nullptr) : p;
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (from) return from->convertPointTo(p, this);
    // `p` is in window (root) coordinates.
    std::vector<const View*> chain;
    for (const View* v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    // The chain was gathered from this view upwards but must be undone from the root down, so it
    // is walked in reverse, inverting one level at a time.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        p = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).inverted().apply(p);
    }
    return p;
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    // A null rectangle is handed back as it is; mapping its corners would lose the meaning of "no
    // area".
    if (r.isNull()) return r;
    return boundsOfMappedCorners(r, [&](Point p) { return convertPointTo(p, to); });
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    if (from) return from->convertRectTo(r, this);
    if (r.isNull()) return r;
    return boundsOfMappedCorners(r, [&](Point p) { return convertPointFrom(p, nullptr); });
}

ViewPtr View::hitTest(Point p, const Event* event) {
    // A view that fails here takes its whole subtree out of hit testing, because the subviews are
    // asked only further down. The same holds for pointInside: a subview sticking out of its
    // superview's bounds gets no touches there.
    if (m_hidden || !userInteractionEnabled || m_alpha < 0.01 || m_blockingAnimations > 0) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Later subviews are drawn in front, so the search runs from the last to the first and the
    // front one wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        ViewPtr v = *it;
        // Uses the model geometry, so a view in mid-animation is hit where it will end up and not
        // where it is shown.
        Point q = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).inverted().apply(p);
        if (auto hit = v->hitTest(q, event)) return hit;
    }
    return shared_from_this();
}

bool View::pointInside(Point p, const Event*) const {
    return m_bounds.contains(p);
}

Responder* View::nextResponder() const {
    if (m_viewController) return m_viewController;
    return m_superview;
}

// ---------------------------------------------------------------- dirty regions

Rect View::takeDirtyRegion(Window* w) {
    if (!w) return Rect::null();
    Rect r = w->m_dirty;
    w->m_dirty = Rect::null();
    w->m_dirtyParts.clear();
    return r;
}

Rect View::subtreeVisualRect() const {
    Presentation p = presentation();
    Rect r = p.bounds;
    if (shadow.opacity > 0) {
        Rect s = shadow.path ? shadow.path->bounds() : p.bounds;
        // Room for the blur on each side. With radius 3, m is 7: bounds of 100 by 50 with the
        // default offset (0, -3) give a shadow area of (-7, -10, 114, 64).
        double m = std::ceil(shadow.radius * 2) + 1;
        r = r.unionWith(s.insetBy(-m, -m).offsetBy(shadow.offset.width, shadow.offset.height));
    }
    Rect kids = Rect::null();
    for (auto& v : m_subviews) {
        if (v->m_hidden) continue;
        kids = kids.unionWith(v->visualRectInSuperview(false));
    }
    if (!kids.isNull()) {
        // Clipping cuts the subviews only; the view's own shadow stays in the result.
        if (m_clipsToBounds) kids = kids.intersection(p.bounds);
        r = r.unionWith(kids);
    }
    return r;
}

Rect View::visualRectInSuperview(bool ignoreHidden) const {
    if (m_hidden && !ignoreHidden) return Rect::null();
    Presentation p = presentation();
    Rect r = subtreeVisualRect();
    return toSuperview(p.bounds, p.center, p.transform, m_anchorPoint).apply(r);
}

Rect View::visualRectInWindow() const {
    Rect r = subtreeVisualRect();
    const View* v = this;
    // Each step uses the shown geometry of that ancestor. Clipping by ancestors is not applied, so
    // the area can be larger than what is visible.
    for (; v->m_superview; v = v->m_superview) {
        Presentation p = v->presentation();
        r = toSuperview(p.bounds, p.center, p.transform, v->m_anchorPoint).apply(r);
    }
    return r;
}

void View::markVisualRect(const Rect& windowRect) {
    if (m_window) m_window->addDirtyRect(windowRect);
}

void View::markSubtreeChanged(bool includingSelf) {
    for (View* v = includingSelf ? this : m_superview; v; v = v->m_superview)
        v->m_subtreeChanged = true;
}

bool View::resizeMovesOnlyAnEdge(const Rect& newFrame) const {
    // Each of these would change pixels away from the moving edge: unclipped subviews, a
    // transform, rounded corners, a border, a shadow, a gradient or a mask. The window itself is
    // left to markDirty, which redraws all of it.
    if (!m_window || m_window == this || !m_clipsToBounds || !m_transform.isIdentity() ||
        m_cornerRadius > 0 || m_borderWidth > 0 || shadow.opacity > 0 || gradient || maskPath || maskView)
        return false;
    const Rect f = frame();
    if (std::abs(f.x() - newFrame.x()) > 1e-9 || std::abs(f.y() - newFrame.y()) > 1e-9) return false;
    return drawingStaysWhenResized(m_bounds.size, newFrame.size);
}

void View::markMovedEdges(Size old) {
    markSubtreeChanged(false);
    const Size now = m_bounds.size;
    // From 100 by 50 to 120 by 40, the right strip is (100, 0, 20, 50) and the bottom strip is (0,
    // 40, 120, 10). Using the larger extent for the other side covers the corner whether the view
    // grew or shrank.
    const double minW = std::min(old.width, now.width), maxW = std::max(old.width, now.width);
    const double minH = std::min(old.height, now.height), maxH = std::max(old.height, now.height);
    const Point o = m_bounds.origin;
    if (maxW > minW) markVisualRect(convertRectTo(Rect(o.x + minW, o.y, maxW - minW, maxH), nullptr));
    if (maxH > minH) markVisualRect(convertRectTo(Rect(o.x, o.y + minH, maxW, maxH - minH), nullptr));
}

void View::markDirty() {
    // Only the ancestors are flagged, since their subtree bitmaps contain this view. Its own
    // bitmap can still be composited at a new place or alpha.
    markSubtreeChanged(false);
    if (!m_window) return;
    if (m_window == this) {
        m_window->addDirtyRect(m_bounds);
        return;
    }
    m_window->addDirtyRect(visualRectInWindow());
}

} // namespace platform::ui
