/*
 * Holds a view's model state and its place in the tree, and turns changes into the redraw, layout
 * and animation work they call for. Setters of animatable properties report to the animation
 * engine before they store the new value, and those that move the view mark the window area it
 * leaves as well as the one it takes. A size change goes on to the subviews through their
 * autoresizing masks and sets the layout flag, which a later pass from parent to child clears.
 * Tree edits keep the owning child list, the raw superview pointer and the subtree's window
 * pointer in step.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

View::View() = default;

View::View(const Rect& frame) {
    // The fields are written directly because there is no superview, window or subview yet to
    // tell. The middle of the frame is the right center for the default anchor of (0.5, 0.5).
    m_bounds = Rect(0, 0, frame.size.width, frame.size.height);
    m_center = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

View::~View() {
    // The engine is handed plain `this` pointers by the animation calls, so it has to hear of the
    // destruction.
    AnimationEngine::shared().viewDestroyed(this);
    for (auto& v : m_subviews) {
        // Subviews are shared and can outlive this view, so their raw back pointers are cleared
        // here, and so is the window for their whole subtrees.
        v->m_superview = nullptr;
        if (v->m_window) v->setWindowRecursive(nullptr);
    }
    for (auto& g : m_gestures)
        g->m_view = nullptr;
}

// ---------------------------------------------------------------- geometry

Rect View::frame() const {
    // The bounds as seen from the anchor, with the bounds origin left out. Bounds of 100 by 50
    // give (-50, -25, 100, 50), and center (60, 45) moves that to (10, 20, 100, 50). A scale of 2
    // is applied before the move and gives (-40, -5, 200, 100).
    Rect local(-m_anchorPoint.x * m_bounds.size.width, -m_anchorPoint.y * m_bounds.size.height,
               m_bounds.size.width, m_bounds.size.height);
    Rect r = m_transform.isIdentity() ? local : m_transform.apply(local);
    return r.offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& f) {
    if (f.isNull()) return;
    Rect s = f.standardized();
    // The inverse of frame() for an identity transform: frame (10, 20, 100, 50) gives center (60,
    // 45). The bounds origin is kept.
    Point c{s.origin.x + m_anchorPoint.x * s.size.width, s.origin.y + m_anchorPoint.y * s.size.height};
    if (c == m_center && s.size == m_bounds.size) return;
    // Only an edge moves: what changes on screen is the strip between the old and new edges.
    const bool edgeOnly = resizeMovesOnlyAnEdge(s);
    // Taken before anything is stored, because the old area cannot be measured afterwards.
    const Rect before = edgeOnly ? visualRectInWindow() : Rect::null();
    if (!edgeOnly) markDirty();
    Size old = m_bounds.size;
    if (c != m_center) {
        animatableWillChange(AnimationEngine::Center);
        m_center = c;
    }
    if (s.size != old) {
        animatableWillChange(AnimationEngine::Bounds);
        m_bounds.size = s.size;
        autoresizeSubviews(old);
        setNeedsLayout();
    }
    // Asked only now, since animatableWillChange may have started an animation for this very
    // change. In that case the view is shown at sizes in between and the strip is not enough, so
    // the whole old and new areas are marked.
    if (edgeOnly && !hasRunningAnimations()) return markMovedEdges(old);
    if (edgeOnly) markVisualRect(before);
    markDirty();
}

void View::setBounds(const Rect& b) {
    if (b.isNull() || b == m_bounds) return;
    markDirty();
    animatableWillChange(AnimationEngine::Bounds);
    Size old = m_bounds.size;
    m_bounds = b;
    // A new origin alone only scrolls the content, so it needs no autoresizing or layout. A new
    // size grows around the anchor because the center stays: going from 100 to 120 wide moves the
    // frame's left edge 10 to the left.
    if (b.size != old) {
        autoresizeSubviews(old);
        setNeedsLayout();
    }
    markDirty();
}

void View::setCenter(Point c) {
    if (c == m_center) return;
    markDirty();
    animatableWillChange(AnimationEngine::Center);
    m_center = c;
    markDirty();
}

void View::setTransform(const AffineTransform& t) {
    if (t == m_transform) return;
    markDirty();
    animatableWillChange(AnimationEngine::Transform);
    m_transform = t;
    markDirty();
}

void View::setAnchorPoint(Point p) {
    if (p == m_anchorPoint) return;
    markDirty();
    m_anchorPoint = p;
    markDirty();
}

void View::autoresizeSubviews(Size oldSize) {
    if (!autoresizesSubviews) return;
    // Iterates over a copy, because resizing a subview runs virtual setters that may change
    // m_subviews.
    for (auto& v : std::vector<ViewPtr>(m_subviews))
        v->applyAutoresizing(oldSize, m_bounds.size);
}

void View::applyAutoresizing(Size oldSuper, Size newSuper) {
    if (autoresizingMask == AutoresizingNone) return;
    Rect f = frame();
    // Spreads the change of the superview's extent over the flexible parts in proportion
    // to their present sizes (evenly when they are all zero).
    auto distribute = [](double delta, double& lead, double& size, double trail, bool fl, bool fs, bool ft) {
        // A negative margin counts as zero, so it takes no share. With x 10, width 80 and right
        // margin 10 all flexible in a superview going from 100 to 200, the shares are 10, 80 and
        // 10, giving x 20 and width 160. With only the width flexible it takes the full 100 and
        // becomes 180.
        double parts[3] = {fl ? std::max(lead, 0.0) : 0, fs ? std::max(size, 0.0) : 0,
                           ft ? std::max(trail, 0.0) : 0};
        int count = int(fl) + int(fs) + int(ft);
        if (count == 0) return;
        double total = parts[0] + parts[1] + parts[2];
        double share[3];
        for (int i = 0; i < 3; ++i) {
            bool on = (i == 0 && fl) || (i == 1 && fs) || (i == 2 && ft);
            share[i] = !on ? 0 : (total > 0 ? delta * parts[i] / total : delta / count);
        }
        // The trailing share is not stored; it is what remains once the lead and the size are set.
        lead += share[0];
        size += share[1];
    };
    double x = f.x(), w = f.width(), y = f.y(), h = f.height();
    distribute(newSuper.width - oldSuper.width, x, w, oldSuper.width - f.maxX(),
               autoresizingMask & FlexibleLeftMargin, autoresizingMask & FlexibleWidth,
               autoresizingMask & FlexibleRightMargin);
    distribute(newSuper.height - oldSuper.height, y, h, oldSuper.height - f.maxY(),
               autoresizingMask & FlexibleTopMargin, autoresizingMask & FlexibleHeight,
               autoresizingMask & FlexibleBottomMargin);
    // setFrame stores the size it is given as the bounds size, which matches frame() only without
    // a transform. A 100 by 100 view turned by 45 degrees has a frame about 141 wide, and that
    // would become its width.
    if (m_transform.isIdentity()) {
        setFrame(Rect(x, y, std::max(w, 0.0), std::max(h, 0.0)));
    } else {
        // With a transform, move the centre and resize the bounds by the same amounts.
        setCenter({m_center.x + (x - f.x()) + (w - f.width()) / 2,
                   m_center.y + (y - f.y()) + (h - f.height()) / 2});
        Rect b = m_bounds;
        b.size = {std::max(0.0, b.size.width + (w - f.width())),
                  std::max(0.0, b.size.height + (h - f.height()))};
        setBounds(b);
    }
}

// ---------------------------------------------------------------- appearance

void View::setBackgroundColor(std::optional<Color> c) {
    if (c == m_backgroundColor) return;
    animatableWillChange(AnimationEngine::BackgroundColor);
    m_backgroundColor = c;
    // Marked once, after the store, because a colour does not change the area the view covers.
    markDirty();
}

void View::setAlpha(double a) {
    a = std::clamp(a, 0.0, 1.0);
    if (a == m_alpha) return;
    animatableWillChange(AnimationEngine::Alpha);
    m_alpha = a;
    markDirty();
}

void View::setHidden(bool h) {
    if (h == m_hidden) return;
    if (h) markDirty();
    m_hidden = h;
    if (!h) markDirty();
}

void View::setClipsToBounds(bool c) {
    if (c == m_clipsToBounds) return;
    // The covered area depends on the flag: unclipped subviews may reach outside the bounds.
    // Marking before and after covers them whether clipping goes on or off.
    markDirty();
    m_clipsToBounds = c;
    markDirty();
}

Color View::effectiveTintColor() const {
    // The nearest view with its own tint wins, starting with this one; blue is used when no view
    // up to the root has any.
    for (const View* v = this; v; v = v->m_superview)
        if (v->tintColor) return *v->tintColor;
    return Color(0, 122 / 255.0, 1, 1);
}

void View::setCornerRadius(double r) {
    if (r == m_cornerRadius) return;
    animatableWillChange(AnimationEngine::CornerRadius);
    m_cornerRadius = r;
    markDirty();
}

void View::setBorderWidth(double w) {
    if (w == m_borderWidth) return;
    animatableWillChange(AnimationEngine::BorderWidth);
    m_borderWidth = w;
    markDirty();
}

void View::setBorderColor(const Color& c) {
    if (c == m_borderColor) return;
    animatableWillChange(AnimationEngine::BorderColor);
    m_borderColor = c;
    markDirty();
}

// ---------------------------------------------------------------- tree

void View::addSubview(const ViewPtr& v) {
    if (!v) return;
    insertSubview(v, m_subviews.size() + (v->m_superview == this ? 0 : 0));
}

void View::insertSubview(const ViewPtr& vRef, std::size_t index) {
    TINTORA_ASSERT_MAIN_THREAD();
    // A view cannot contain itself or one of its ancestors.
    if (!vRef || vRef.get() == this || isDescendantOf(vRef.get())) return;
    // `vRef` may be an element of m_subviews itself (a reference taken from subviews()):
    // after the erase it would name the next sibling, so only the copy is used.
    const ViewPtr v = vRef;
    if (v->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), v);
        std::size_t old = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // `index` was counted with the view still in the list, so it shifts by one when the view
        // stood before it. Moving a from 0 to 2 in [a, b, c] erases a, lowers the index to 1 and
        // gives [b, a, c]. None of the move hooks run for such a reorder.
        if (index > old) --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + long(index), v);
        v->markDirty();
        return;
    }
    if (v->m_superview) v->removeFromSuperview();
    v->willMoveToSuperview(this);
    // Limited only here, since leaving the old superview and willMoveToSuperview run overrides
    // that may have changed m_subviews.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), v);
    v->m_superview = this;
    // Done before the two hooks below, so they already see the view in its new window.
    if (v->m_window != m_window) v->setWindowRecursive(m_window);
    didAddSubview(v.get());
    v->didMoveToSuperview();
    v->markDirty();
}

void View::insertSubviewAbove(const ViewPtr& v, const ViewPtr& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view in front of all others; insertSubviewBelow puts it behind
    // them instead.
    if (it == m_subviews.end()) return addSubview(v);
    insertSubview(v, std::size_t(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(const ViewPtr& v, const ViewPtr& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end()) return insertSubview(v, 0);
    insertSubview(v, std::size_t(it - m_subviews.begin()));
}

void View::removeFromSuperview() {
    TINTORA_ASSERT_MAIN_THREAD();
    View* parent = m_superview;
    if (!parent) return;
    // The superview's list may hold the last reference; this one keeps the object alive until the
    // hooks at the end have run.
    ViewPtr keep = shared_from_this();
    // Has to come before the link is cut, because both the area and the ancestors to flag are
    // found through m_superview.
    markDirty();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    auto& subs = parent->m_subviews;
    subs.erase(std::remove(subs.begin(), subs.end(), keep), subs.end());
    m_superview = nullptr;
    if (m_window) setWindowRecursive(nullptr);
    didMoveToSuperview();
}

void View::bringSubviewToFront(const ViewPtr& v) {
    // The size is one past the last slot, and insertSubview lowers it after the erase, so the view
    // ends up last and is drawn in front.
    if (v && v->m_superview == this) insertSubview(v, m_subviews.size());
}

void View::sendSubviewToBack(const ViewPtr& v) {
    if (v && v->m_superview == this) insertSubview(v, 0);
}

void View::exchangeSubviews(std::size_t a, std::size_t b) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (a >= m_subviews.size() || b >= m_subviews.size() || a == b) return;
    std::swap(m_subviews[a], m_subviews[b]);
    m_subviews[a]->markDirty();
    m_subviews[b]->markDirty();
}

bool View::isDescendantOf(const View* v) const {
    for (const View* p = this; p; p = p->m_superview)
        if (p == v) return true;
    return false;
}

Window* View::window() const {
    return m_window;
}

void View::setWindowRecursive(Window* w) {
    if (m_window == w) return;
    willMoveToWindow(w);
    // Off screen the kept bitmaps only hold memory; the view draws again when it is back.
    if (!w) {
        m_contentCache.reset();
        m_shadowCache.reset();
        m_layerCache.reset();
        // The content bitmap is gone, so it must count as invalid for the view to be drawn when it
        // returns to a window.
        m_contentInvalid = true;
    }
    m_window = w;
    // The hooks may add or remove subviews during the walk; the copy keeps the iteration valid and
    // the subviews alive.
    for (auto& v : std::vector<ViewPtr>(m_subviews))
        v->setWindowRecursive(w);
    didMoveToWindow();
}

ViewPtr View::viewWithTag(int t) {
    // Searches depth first, this view before its subviews, and the first match wins. Tags start at
    // 0, so looking for 0 finds this view itself unless its tag was changed.
    if (tag == t) return shared_from_this();
    for (auto& v : m_subviews)
        if (auto r = v->viewWithTag(t)) return r;
    return nullptr;
}

ViewPtr View::viewWithIdentifier(const std::string& identifier) {
    if (accessibilityIdentifier == identifier) return shared_from_this();
    for (auto& v : m_subviews)
        if (auto r = v->viewWithIdentifier(identifier)) return r;
    return nullptr;
}

// ---------------------------------------------------------------- layout

void View::setNeedsLayout() {
    TINTORA_ASSERT_MAIN_THREAD();
    // Only sets the flag; subviews are laid out when a layout pass next reaches this view.
    m_needsLayout = true;
}

void View::layoutIfNeeded() {
    TINTORA_ASSERT_MAIN_THREAD();
    layoutSubtreeIfNeeded();
}

void View::layoutSubtreeIfNeeded() {
    if (m_needsLayout) {
        // Cleared before the layout code runs, so a setNeedsLayout made during it survives for the
        // next pass.
        m_needsLayout = false;
        if (m_viewController) m_viewController->viewWillLayoutSubviews();
        layoutSubviews();
        if (m_viewController) m_viewController->viewDidLayoutSubviews();
    }
    // Visited even when this view needed no layout, since a subview may have its own flag set.
    // Going after layoutSubviews means subviews resized there are laid out in the same pass.
    for (auto& v : std::vector<ViewPtr>(m_subviews))
        v->layoutSubtreeIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(m_bounds.size);
    Rect f = frame();
    setFrame(Rect(f.origin, s));
}

// ---------------------------------------------------------------- drawing

void View::draw(graphics::DrawingContext&, const Rect&) {
    m_baseDrawCalled = true;
}

void View::setNeedsDisplay() {
    TINTORA_ASSERT_MAIN_THREAD();
    m_contentInvalid = true;
    // Flags this view too, unlike markDirty, because its own drawing is part of its subtree
    // bitmap.
    markSubtreeChanged(true);
    if (m_window) m_window->addDirtyRect(convertRectTo(m_bounds, nullptr));
}

void View::setNeedsDisplayInRect(const Rect& r) {
    TINTORA_ASSERT_MAIN_THREAD();
    // The rectangle limits only the window area to repaint; the content bitmap is invalidated as a
    // whole.
    m_contentInvalid = true;
    markSubtreeChanged(true);
    if (m_window) m_window->addDirtyRect(convertRectTo(r, nullptr));
}

ImagePtr View::snapshotImage(double scale, bool afterScreenUpdates) {
    if (afterScreenUpdates) layoutSubtreeIfNeeded();
    if (scale <= 0)
        scale = contentScaleFactor > 0 ? contentScaleFactor : (m_window ? m_window->screenScale() : 0);
    return ViewRenderer::snapshot(*this, scale);
}

void View::renderInContext(graphics::DrawingContext& ctx) {
    layoutSubtreeIfNeeded();
    ViewRenderer::renderRoot(ctx.cairo(), *this, ctx.scale(), false);
}

// ---------------------------------------------------------------- gestures

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (!g || g->m_view == this) return;
    if (g->m_view) g->m_view->removeGestureRecognizer(g);
    g->m_view = this;
    m_gestures.push_back(g);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(m_gestures.begin(), m_gestures.end(), g);
    if (it == m_gestures.end()) return;
    // `g` may refer to the very element being erased, so the copy is used from here on.
    auto keep = *it;
    m_gestures.erase(it);
    // Only a recogniser in the middle of a gesture is cancelled. Its view pointer is cleared
    // afterwards, so it is still set while the state changes.
    if (keep->state() == GestureState::Began || keep->state() == GestureState::Changed)
        keep->setState(GestureState::Cancelled);
    keep->m_view = nullptr;
}

} // namespace platform::ui
