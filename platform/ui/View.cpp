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

namespace {
// The transform from a view's bounds coordinates into its superview's, for given values.
AffineTransform toSuperview(const Rect& bounds, Point center, const AffineTransform& t, Point anchor) {
    double ax = bounds.origin.x + anchor.x * bounds.size.width;
    double ay = bounds.origin.y + anchor.y * bounds.size.height;
    return AffineTransform::translation(-ax, -ay).concat(t).concat(
        AffineTransform::translation(center.x, center.y));
}
} // namespace

View::View() = default;

View::View(const Rect& frame) {
    m_bounds = Rect(0, 0, frame.size.width, frame.size.height);
    m_center = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

View::~View() {
    AnimationEngine::shared().viewDestroyed(this);
    for (auto& v : m_subviews) {
        v->m_superview = nullptr;
        if (v->m_window) v->setWindowRecursive(nullptr);
    }
    for (auto& g : m_gestures)
        g->m_view = nullptr;
}

// ---------------------------------------------------------------- geometry

Rect View::frame() const {
    Rect local(-m_anchorPoint.x * m_bounds.size.width, -m_anchorPoint.y * m_bounds.size.height,
               m_bounds.size.width, m_bounds.size.height);
    Rect r = m_transform.isIdentity() ? local : m_transform.apply(local);
    return r.offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& f) {
    if (f.isNull()) return;
    Rect s = f.standardized();
    Point c{s.origin.x + m_anchorPoint.x * s.size.width, s.origin.y + m_anchorPoint.y * s.size.height};
    if (c == m_center && s.size == m_bounds.size) return;
    markDirty();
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
    markDirty();
}

void View::setBounds(const Rect& b) {
    if (b.isNull() || b == m_bounds) return;
    markDirty();
    animatableWillChange(AnimationEngine::Bounds);
    Size old = m_bounds.size;
    m_bounds = b;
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
    for (auto& v : std::vector<ViewPtr>(m_subviews))
        v->applyAutoresizing(oldSize, m_bounds.size);
}

void View::applyAutoresizing(Size oldSuper, Size newSuper) {
    if (autoresizingMask == AutoresizingNone) return;
    Rect f = frame();
    // Spreads the change of the superview's extent over the flexible parts in proportion
    // to their present sizes (evenly when they are all zero).
    auto distribute = [](double delta, double& lead, double& size, double trail, bool fl, bool fs, bool ft) {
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
    markDirty();
    m_clipsToBounds = c;
    markDirty();
}

Color View::effectiveTintColor() const {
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

void View::insertSubview(const ViewPtr& v, std::size_t index) {
    TINTORA_ASSERT_MAIN_THREAD();
    // A view cannot contain itself or one of its ancestors.
    if (!v || v.get() == this || isDescendantOf(v.get())) return;
    ViewPtr keep = v;
    if (v->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), v);
        std::size_t old = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        if (index > old) --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + long(index), v);
        v->markDirty();
        return;
    }
    if (v->m_superview) v->removeFromSuperview();
    v->willMoveToSuperview(this);
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), v);
    v->m_superview = this;
    if (v->m_window != m_window) v->setWindowRecursive(m_window);
    didAddSubview(v.get());
    v->didMoveToSuperview();
    v->markDirty();
}

void View::insertSubviewAbove(const ViewPtr& v, const ViewPtr& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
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
    ViewPtr keep = shared_from_this();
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
    m_window = w;
    for (auto& v : std::vector<ViewPtr>(m_subviews))
        v->setWindowRecursive(w);
    didMoveToWindow();
}

ViewPtr View::viewWithTag(int t) {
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
    m_needsLayout = true;
}

void View::layoutIfNeeded() {
    TINTORA_ASSERT_MAIN_THREAD();
    layoutSubtreeIfNeeded();
}

void View::layoutSubtreeIfNeeded() {
    if (m_needsLayout) {
        m_needsLayout = false;
        if (m_viewController) m_viewController->viewWillLayoutSubviews();
        layoutSubviews();
        if (m_viewController) m_viewController->viewDidLayoutSubviews();
    }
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
    if (m_window) m_window->addDirtyRect(convertRectTo(m_bounds, nullptr));
}

void View::setNeedsDisplayInRect(const Rect& r) {
    TINTORA_ASSERT_MAIN_THREAD();
    m_contentInvalid = true;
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

// ---------------------------------------------------------------- coordinates

Point View::convertPointTo(Point p, const View* to) const {
    for (const View* v = this; v->m_superview; v = v->m_superview)
        p = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).apply(p);
    if (!to) return p;
    // Into `to`: invert the chain from the root down.
    std::vector<const View*> chain;
    for (const View* v = to; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        p = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).inverted().apply(p);
    }
    return p;
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (from) return from->convertPointTo(p, this);
    // `p` is in window (root) coordinates.
    std::vector<const View*> chain;
    for (const View* v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        p = toSuperview(v->m_bounds, v->m_center, v->m_transform, v->m_anchorPoint).inverted().apply(p);
    }
    return p;
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    if (r.isNull()) return r;
    Point c[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (auto& p : c) {
        Point q = convertPointTo(p, to);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    if (from) return from->convertRectTo(r, this);
    if (r.isNull()) return r;
    Point c[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (auto& p : c) {
        Point q = convertPointFrom(p, nullptr);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

ViewPtr View::hitTest(Point p, const Event* event) {
    if (m_hidden || !userInteractionEnabled || m_alpha < 0.01 || m_blockingAnimations > 0) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        ViewPtr v = *it;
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
    auto keep = *it;
    m_gestures.erase(it);
    if (keep->state() == GestureState::Began || keep->state() == GestureState::Changed)
        keep->setState(GestureState::Cancelled);
    keep->m_view = nullptr;
}

// ---------------------------------------------------------------- animations

void View::animateWithDuration(double duration, Animations animations, Completion completion) {
    animateWithDuration(duration, 0, AnimationOptionNone, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options, Animations animations,
                               Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double dampingRatio, double initialVelocity,
                               unsigned options, Animations animations, Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    spec.spring = true;
    spec.damping = dampingRatio;
    spec.velocity = initialVelocity;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

void View::animateKeyframesWithDuration(double duration, double delay, unsigned options,
                                        Animations animations, Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    spec.keyframes = true;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

void View::addKeyframeWithRelativeStartTime(double relativeStart, double relativeDuration,
                                            Animations animations) {
    AnimationEngine::shared().addKeyframe(relativeStart, relativeDuration, animations);
}

void View::transitionWithView(const ViewPtr& view, double duration, unsigned options, Animations animations,
                              Completion completion) {
    AnimationEngine::shared().transition(view, duration, options, animations, std::move(completion));
}

void View::transitionFromView(const ViewPtr& from, const ViewPtr& to, double duration, unsigned options,
                              Completion completion) {
    if (!from || !to) {
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    View* parent = from->superview();
    ViewPtr container = parent ? parent->shared_from_this() : nullptr;
    auto swap = [from, to, options, parent] {
        if (options & AnimationOptionShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
        } else if (parent) {
            parent->insertSubviewAbove(to, from);
            from->removeFromSuperview();
        }
    };
    if (!container) {
        swap();
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    transitionWithView(container, duration, options, swap, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    AnimationEngine::shared().withoutAnimation(actions);
}

bool View::areAnimationsEnabled() {
    return AnimationEngine::shared().enabled();
}
void View::setAnimationsEnabled(bool enabled) {
    AnimationEngine::shared().setEnabled(enabled);
}

void View::addAnimation(const LayerAnimation& animation, const std::string& key) {
    AnimationEngine::shared().addLayerAnimation(this, animation, key);
}

void View::removeAnimation(const std::string& key) {
    AnimationEngine::shared().removeLayerAnimation(this, key);
}

const LayerAnimation* View::animationForKey(const std::string& key) const {
    return AnimationEngine::shared().layerAnimation(this, key);
}

std::vector<std::string> View::animationKeys() const {
    return AnimationEngine::shared().layerAnimationKeys(this);
}

void View::removeAllAnimations() {
    AnimationEngine::shared().removeAll(this);
}

bool View::hasRunningAnimations() const {
    return AnimationEngine::shared().isAnimating(this);
}

std::optional<AnimationValue> View::presentationValueForKeyPath(const std::string& keyPath) const {
    return AnimationEngine::valueForKeyPath(presentation(), keyPath);
}

std::optional<AnimationValue> View::valueForKeyPath(const std::string& keyPath) const {
    Presentation p;
    p.bounds = m_bounds;
    p.center = m_center;
    p.transform = m_transform;
    p.alpha = m_alpha;
    p.backgroundColor = m_backgroundColor;
    p.cornerRadius = m_cornerRadius;
    p.borderWidth = m_borderWidth;
    p.borderColor = m_borderColor;
    return AnimationEngine::valueForKeyPath(p, keyPath);
}

View::Presentation View::presentation() const {
    if (m_presentation) return *m_presentation;
    Presentation p;
    p.bounds = m_bounds;
    p.center = m_center;
    p.transform = m_transform;
    p.alpha = m_alpha;
    p.backgroundColor = m_backgroundColor;
    p.cornerRadius = m_cornerRadius;
    p.borderWidth = m_borderWidth;
    p.borderColor = m_borderColor;
    AnimationEngine::shared().applyPresentation(this, p);
    return p;
}

void View::setPresentation(const std::optional<Presentation>& p) {
    markDirty();
    m_presentation = p;
    markDirty();
}

void View::animatableWillChange(int property) {
    AnimationEngine::shared().propertyWillChange(this, property);
}

// ---------------------------------------------------------------- dirty regions

Rect View::takeDirtyRegion(Window* w) {
    if (!w) return Rect::null();
    Rect r = w->m_dirty;
    w->m_dirty = Rect::null();
    return r;
}

Rect View::subtreeVisualRect() const {
    Presentation p = presentation();
    Rect r = p.bounds;
    if (shadow.opacity > 0) {
        Rect s = shadow.path ? shadow.path->bounds() : p.bounds;
        double m = std::ceil(shadow.radius * 2) + 1;
        r = r.unionWith(s.insetBy(-m, -m).offsetBy(shadow.offset.width, shadow.offset.height));
    }
    Rect kids = Rect::null();
    for (auto& v : m_subviews) {
        if (v->m_hidden) continue;
        kids = kids.unionWith(v->visualRectInSuperview(false));
    }
    if (!kids.isNull()) {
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
    for (; v->m_superview; v = v->m_superview) {
        Presentation p = v->presentation();
        r = toSuperview(p.bounds, p.center, p.transform, v->m_anchorPoint).apply(r);
    }
    return r;
}

void View::markVisualRect(const Rect& windowRect) {
    if (m_window) m_window->addDirtyRect(windowRect);
}

void View::markDirty() {
    if (!m_window) return;
    if (m_window == this) {
        m_window->addDirtyRect(m_bounds);
        return;
    }
    m_window->addDirtyRect(visualRectInWindow());
}

} // namespace platform::ui
