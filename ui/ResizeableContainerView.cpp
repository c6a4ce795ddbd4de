/*
 * Gesture handlers turn recogniser values into a centre, an absolute scale or an angle, and apply
 * them through adjustPositionFor, setScaleOfContent or the transform itself. Scale lives in the
 * content's transform and rotation in the container's, so a resize lays the frame out unturned and
 * then reapplies flCurrentRotation. keepHandlesOnParent follows each of these changes, as it
 * depends on centre, bounds and transform together. Selection is state shared by all containers:
 * setActiveContainerView swaps the active item, and the move, pinch, rotation and resize handlers
 * ignore input while isSelectedStyle is false. The delegate hears of the new geometry when a
 * gesture ends.
 */
#include "ui/ResizeableContainerView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "ui/ImageContainerView.h"
#include "ui/ImageEffects.h"
#include "ui/ViewEffects.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;

namespace {
// An owning reference: the active item stays alive here even after it has left its superview.
std::shared_ptr<ResizeableContainerView> g_active;
std::int64_t g_identifierCounter = 0;
bool g_resizeActive = false;
// Polar position of the resize handle around the item's centre when a drag began. All containers
// share it, so it describes one resize drag at a time.
double g_startRadius = 1.0;
double g_startAngle = 0;

// Margin between content and fill, 5 % of the width rounded up. The float cast matters: 100 *
// 0.05f is slightly above 5 in double and would round up to 6, while as a float it is exactly 5.
double padFor(double width) {
    return std::ceil(float(width * 0.05f));
}
} // namespace

ResizeableContainerView::ResizeableContainerView(ViewPtr content) : contentView(std::move(content)) {}

ResizeableContainerView::~ResizeableContainerView() {
    *m_alive = false;
}

std::int64_t ResizeableContainerView::getUniqueIdentifier() {
    // The increment comes first, so identifiers start at 1 and 0 can stand for no container in the
    // log.
    return ++g_identifierCounter;
}

void ResizeableContainerView::resetForTesting() {
    g_active.reset();
    g_identifierCounter = 0;
    g_resizeActive = false;
    g_startRadius = 1.0;
    g_startAngle = 0;
}

bool ResizeableContainerView::isResizePanActive() {
    return g_resizeActive;
}

std::shared_ptr<ResizeableContainerView> ResizeableContainerView::getActiveContainerView() {
    return g_active;
}

// Default hook, which only logs. It runs while the old container is still the registered one, and
// c is null when there was none.
void ResizeableContainerView::actionBeforeUpdateActiveContainerView(
    const std::shared_ptr<ResizeableContainerView>& c) {
    log::debug("Active container changes from " + std::to_string(c ? c->uniqueIdenfier : 0));
}

// Moves the active role, or clears it when container is null. The hook and the old item's
// endEditing callback both run before g_active changes, so getActiveContainerView still returns
// the old item inside them.
void ResizeableContainerView::setActiveContainerView(
    const std::shared_ptr<ResizeableContainerView>& container) {
    auto current = g_active;
    // Needed when container is already the active one: deselectAllContainerView hides its handles
    // but leaves it registered, and this call brings them back. In a real change the
    // setActive(false) below is queued later and wins.
    if (current) current->setActive(true);
    if (container != current) {
        if (container) container->actionBeforeUpdateActiveContainerView(current);
        if (current) current->setActive(false);
        g_active = container;
        if (container) {
            container->setActive(true);
            if (auto sv = container->superview()) sv->bringSubviewToFront(container);
        }
    }
}

// Hides the handles and ends editing without giving up the role: g_active keeps pointing at the
// item, so setOpacityValue still reaches it and a tap selects it again.
void ResizeableContainerView::deselectAllContainerView() {
    if (!g_active) return;
    g_active->actionBeforeUpdateActiveContainerView(g_active);
    g_active->setActive(false);
}

// Builds the view tree, gestures and limits. It cannot be done in the constructor, because
// shared_from_this needs an owning shared_ptr and the hooks must reach the subclass.
void ResizeableContainerView::didCreate() {
    const Rect cf = contentView ? contentView->frame() : Rect();
    const double w = cf.width(), h = cf.height();
    // Both limits are overwritten here, so a subclass that wants others has to set them after this
    // call.
    MAX_ZOOM_SCALE = 4;
    MIN_CONTENT_SIZE = 64;
    // Content smaller than 64 both ways uses its shorter side instead, so that its starting size
    // is not already below the minimum: 40 x 30 gives 30.
    if (w < 64 && h < 64) MIN_CONTENT_SIZE = std::min(w, h);

    const double p = padFor(w);
    const Size fill{w + 2 * p, h + 2 * p};
    // Half a handle is left free on each side of the fill, which puts the fill's top-left corner
    // under the delete handle's centre. Content of 200 x 100 has a pad of 10, a fill of 220 x 120
    // and a frame of 258 x 158.
    setFrame(Rect(0, 0, fill.width + kHandleSize, fill.height + kHandleSize));
    uniqueIdenfier = getUniqueIdentifier();
    accessibilityIdentifier = "ResizeableContainerView";

    fillView = View::create(Rect(0, 0, fill.width, fill.height));
    fillView->setBackgroundColor(Color::white(1, 0.2));
    fillView->accessibilityIdentifier = "fillView";
    borderViewForGesture = View::create(Rect(0, 0, fill.width, fill.height));
    borderViewForGesture->setBackgroundColor(Color::clear());
    borderViewForGesture->accessibilityIdentifier = "borderViewForGesture";
    addSubview(fillView);
    if (!contentView) contentView = View::create(Rect());
    addSubview(contentView);
    // Added after the content so that it lies above it and receives the taps, whatever the content
    // view does with touches.
    addSubview(borderViewForGesture);
    const Point mid{bounds().width() / 2, bounds().height() / 2};
    fillView->setCenter(mid);
    contentView->setCenter(mid);
    borderViewForGesture->setCenter(mid);

    // Edge lines along the fill, stretching with it.
    const Rect edges[4] = {Rect(0, 0, 1, fill.height), Rect(fill.width - 1, 0, 1, fill.height),
                           Rect(0, 0, fill.width, 1), Rect(0, fill.height - 1, fill.width, 1)};
    // Each line stretches along its own edge and has a flexible margin on the opposite side, so it
    // stays one point thick and attached to that edge when the fill is resized.
    const unsigned masks[4] = {FlexibleHeight | FlexibleRightMargin, FlexibleHeight | FlexibleLeftMargin,
                               FlexibleWidth | FlexibleBottomMargin, FlexibleWidth | FlexibleTopMargin};
    for (int i = 0; i < 4; ++i) {
        auto line = View::create(edges[i]);
        line->setBackgroundColor(Color::white());
        line->autoresizingMask = masks[i];
        line->shadow.color = Color::black();
        line->shadow.offset = {0, 0};
        line->shadow.opacity = 0.6;
        line->shadow.radius = 1;
        fillView->addSubview(line);
    }
    fillView->autoresizesSubviews = true;

    auto& bundle = platform::foundation::Bundle::main();
    btnCross = VRButton::create(Rect(0, 0, kHandleSize, kHandleSize));
    btnCross->accessibilityIdentifier = "btnCross";
    if (auto img = ImageEffects::vrn_imageWithName("resize-cross", bundle)) btnCross->setImage(img);
    btnCross->setImageEdgeInsets(EdgeInsets{5, 5, 5, 5});
    btnCross->addTarget([this](Control&) { crossButtonPressed(); }, ControlEventTouchUpInside);
    addSubview(btnCross);

    imgViewBtnResizer = ImageView::create(ImageEffects::vrn_imageWithName("resize-adjust", bundle));
    imgViewBtnResizer->accessibilityIdentifier = "imgViewBtnResizer";
    imgViewBtnResizer->contentMode = ContentMode::Center;
    imgViewBtnResizer->setFrame(Rect(0, 0, kHandleSize, kHandleSize));
    imgViewBtnResizer->setCenter(
        Point{bounds().width() - kHandleSize / 2 - 2, bounds().height() - kHandleSize / 2 - 2});
    imgViewBtnResizer->autoresizingMask = FlexibleLeftMargin | FlexibleTopMargin;
    addSubview(imgViewBtnResizer);

    // Gestures: the recognisers target this container, which owns the views they sit on.
    auto self = std::static_pointer_cast<ResizeableContainerView>(shared_from_this());
    // The recognisers hold the container weakly as delegate. It owns the views that own them, so a
    // strong reference would form a cycle.
    std::weak_ptr<GestureRecognizerDelegate> asDelegate =
        std::static_pointer_cast<GestureRecognizerDelegate>(self);
    borderViewForGesture->userInteractionEnabled = true;
    auto tap = TapGestureRecognizer::create([this](TapGestureRecognizer&) { handleTapGesture(); });
    tap->delegate = asDelegate;
    imgViewBtnResizer->userInteractionEnabled = true;
    gesturePanResizer = PanGestureRecognizer::create([this](PanGestureRecognizer& g) { handleResizePan(g); });
    gesturePanResizer->delegate = asDelegate;
    imgViewBtnResizer->addGestureRecognizer(gesturePanResizer);
    // A touch that turns into a resize drag must not count as a tap as well.
    tap->requireGestureRecognizerToFail(gesturePanResizer);
    borderViewForGesture->addGestureRecognizer(tap);
    if (shouldEnableDoubleTapGesture()) {
        auto doubleTap =
            TapGestureRecognizer::create([this](TapGestureRecognizer&) { handleDoubleTapGesture(); });
        doubleTap->numberOfTapsRequired = 2;
        doubleTap->delegate = asDelegate;
        doubleTap->requireGestureRecognizerToFail(gesturePanResizer);
        borderViewForGesture->addGestureRecognizer(doubleTap);
    }

    // A new item takes the active role at once. It has no superview yet, so nothing is brought to
    // the front, and its handles are updated later on the main queue.
    setActiveContainerView(self);

    scale = float(contentView->transform().a);
    flTotalRotation = 0;
    arg = 0;
    // The smallest allowed scale, at which the longer side reaches MIN_CONTENT_SIZE: 200 x 100 at
    // scale 1 gives min(0.32, 0.64) = 0.32, or 64 x 32. Empty content would divide by zero, so it
    // keeps its present scale as the minimum.
    flMinimumScale = (w > 0 && h > 0) ? scale * std::min(MIN_CONTENT_SIZE / w, MIN_CONTENT_SIZE / h) : scale;
}

// The content's frame already includes the current scale, so the ratio is multiplied by it to give
// an absolute limit. Square content shown 200 wide at scale 2 with a size of 50 gives 2 * 50 / 200
// = 0.5. Empty content leaves the old limit in place.
void ResizeableContainerView::setMIN_CONTENT_SIZE(double size) {
    MIN_CONTENT_SIZE = size;
    const Rect cf = contentView->frame();
    if (cf.width() > 0 && cf.height() > 0)
        flMinimumScale = scale * std::min(size / cf.width(), size / cf.height());
}

// Refits fill, gesture view and bounds to the content's current frame. Call it with the
// container's transform at identity, as setScaleOfContent does.
void ResizeableContainerView::layoutAroundContent() {
    const Rect cf = contentView->frame();
    const double p = padFor(cf.width());
    const Size fill{cf.width() + 2 * p, cf.height() + 2 * p};
    borderViewForGesture->setFrame(Rect(0, 0, fill.width, fill.height));
    fillView->setFrame(Rect(0, 0, fill.width, fill.height));
    // The centre is saved and put back so that the item grows evenly around the same point of its
    // parent.
    const Point c = center();
    setBounds(Rect(0, 0, fill.width + kHandleSize, fill.height + kHandleSize));
    setCenter(c);
    const Point mid{bounds().width() / 2, bounds().height() / 2};
    contentView->setCenter(mid);
    fillView->setCenter(mid);
    borderViewForGesture->setCenter(mid);
}

// Takes an absolute scale, not a factor on the present one, and applies no limits: the gesture
// handlers clamp before calling. The container's transform is rebuilt from flCurrentRotation
// alone, so that field must be up to date or the item jumps to an old angle.
void ResizeableContainerView::setScaleOfContent(double s) {
    setTransform(AffineTransform::identity());
    contentView->setTransform(AffineTransform::scale(s, s));
    scale = s;
    layoutAroundContent();
    setTransform(AffineTransform::rotation(flCurrentRotation));
    keepHandlesOnParent();
    setNeedsDisplay();
}

void ResizeableContainerView::keepHandlesOnParent() {
    // Nothing to place before didCreate has made the handles.
    if (!btnCross || !imgViewBtnResizer) return;
    const Size own = bounds().size;
    const Point home[2] = {Point{kHandleSize / 2, kHandleSize / 2},
                           Point{own.width - kHandleSize / 2 - 2, own.height - kHandleSize / 2 - 2}};
    const ViewPtr handles[2] = {btnCross, imgViewBtnResizer};
    View* parent = m_viewParent ? m_viewParent : superview();
    // Without a shared coordinate space to fit into, the handles go to their normal corners.
    if (!parent || superview() != parent) {
        for (int i = 0; i < 2; ++i)
            handles[i]->setCenter(home[i]);
        return;
    }
    // The model geometry, not an animation's: the container turns about its centre.
    const AffineTransform t = transform();
    const Point mid{own.width / 2, own.height / 2};
    const Point c = center();
    const Rect pb = parent->bounds();
    // Half the extent of a turned handle square along the parent's axes.
    const double ex = kHandleSize / 2 * (std::fabs(t.a) + std::fabs(t.c));
    const double ey = kHandleSize / 2 * (std::fabs(t.b) + std::fabs(t.d));
    // std::clamp requires lo <= hi. A parent narrower than the handle breaks that, and the handle
    // is then centred in it.
    const auto into = [](double v, double lo, double hi) {
        return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi);
    };
    for (int i = 0; i < 2; ++i) {
        const Point off = home[i] - mid;
        // Maps the handle's corner position to the parent, clamps it there and maps it back below.
        // For an upright item 258 wide centred at x = 100, the delete handle falls at 100 - 110 =
        // -10, is kept at 19, and returns as 129 + (19 - 100) = 48 in the item's coordinates.
        const Point onParent{c.x + t.a * off.x + t.c * off.y, c.y + t.b * off.x + t.d * off.y};
        const Point kept{into(onParent.x, pb.x() + ex, pb.maxX() - ex),
                         into(onParent.y, pb.y() + ey, pb.maxY() - ey)};
        // A handle that already fits gets its exact home position, free of rounding from the way
        // back.
        if (kept == onParent) {
            handles[i]->setCenter(home[i]);
            continue;
        }
        const double det = t.a * t.d - t.b * t.c;
        // A transform squashed to nothing has no inverse, so the corner position is used.
        if (std::fabs(det) < 1e-12) {
            handles[i]->setCenter(home[i]);
            continue;
        }
        const Point back = kept - c;
        handles[i]->setCenter(
            Point{mid.x + (t.d * back.x - t.c * back.y) / det, mid.y + (-t.b * back.x + t.a * back.y) / det});
    }
}

Rect ResizeableContainerView::parentBounds() const {
    if (m_viewParent) return m_viewParent->bounds();
    if (auto sv = superview()) return sv->bounds();
    return Rect(0, 0, 0, 0);
}

// Use this rather than a plain addSubview when the parent is a canvas, since it also orders the
// gestures. m_viewParent does not keep the parent alive.
void ResizeableContainerView::addToParentView(const ViewPtr& parent) {
    if (!parent) return;
    m_viewParent = parent.get();
    parent->addSubview(shared_from_this());
    keepHandlesOnParent();
    if (auto canvas = std::dynamic_pointer_cast<ImageContainerView>(parent)) {
        // The canvas gestures wait for the resize drag to fail. Otherwise dragging the handle
        // could move the item as well as resize it.
        for (auto& g : {canvas->panGesture, canvas->pinchGesture, canvas->rotationGesture})
            if (g) g->requireGestureRecognizerToFail(gesturePanResizer);
    }
}

// Limits the centre, not the edges, so an item may hang half over the border: in a parent 300
// wide, x = 340 becomes 300. With no parent the bounds are empty and the centre goes to (0, 0).
void ResizeableContainerView::adjustPositionFor(Point p, bool animated) {
    const Rect pb = parentBounds();
    const Point clamped{std::clamp(p.x, 0.0, std::max(0.0, pb.width())),
                        std::clamp(p.y, 0.0, std::max(0.0, pb.height()))};
    // Set before the handles are fitted, because keepHandlesOnParent reads the centre.
    setCenter(clamped);
    keepHandlesOnParent();
    auto self = shared_from_this();
    View::animateWithDuration(animated ? 0.15 : 0.0, [self, clamped] { self->setCenter(clamped); });
    setNeedsDisplay();
    if (auto sv = superview()) sv->setNeedsDisplay();
}

// Grows the item to 1.2 times its size, then returns it to the transform it started with. The
// block runs inside the second animation, so view changes it makes are animated along with the
// shrink.
void ResizeableContainerView::appearResizibleViewWithAnimationOnCompletion(std::function<void()> block) {
    setHidden(false);
    auto self = shared_from_this();
    const AffineTransform t = transform();
    View::animateWithDuration(
        0.2, [self, t] { self->setTransform(t.scaled(1.2, 1.2)); },
        [self, t, block](bool) {
            View::animateWithDuration(0.2, [self, t, block] {
                if (block) block();
                self->setTransform(t);
            });
        });
}

void ResizeableContainerView::appearResizibleViewWithAnimation() {
    appearResizibleViewWithAnimationOnCompletion({});
}

void ResizeableContainerView::applyBounceAnimation() {
    ViewEffects::vrn_bounceViewWithAnimationTime(shared_from_this(), 0.15);
}

void ResizeableContainerView::deleteResizableCV() {
    // Leaving the superview may drop the last other owner, and the delegate call still needs this
    // object.
    auto keep = std::static_pointer_cast<ResizeableContainerView>(shared_from_this());
    removeFromSuperview();
    // The class keeps a removed item as the active container until another one becomes active.
    if (auto d = customDelegate()) d->removeResizeableContainer(*this);
}

void ResizeableContainerView::setOpacityValue(double alpha) {
    if (g_active && g_active->contentView) g_active->contentView->setAlpha(alpha);
}

// The flag changes at once, so gestures obey it immediately, while the views follow in a main
// queue block. That block holds the item weakly and does nothing if it has gone.
void ResizeableContainerView::setActive(bool active) {
    isSelectedStyle = active;
    std::weak_ptr<View> weak = shared_from_this();
    dispatch::main().async([weak, active] {
        auto self = std::static_pointer_cast<ResizeableContainerView>(weak.lock());
        if (!self) return;
        // Hosts may have placed or turned the item directly since the handles were last fitted.
        if (active) self->keepHandlesOnParent();
        self->btnCross->setHidden(!active);
        self->imgViewBtnResizer->setHidden(!active);
        self->fillView->setHidden(!active);
    });
    // Sent on each deactivation, even if the item was already inactive.
    if (!active)
        if (auto d = customDelegate()) d->endEditingResizeableContainerView();
}

void ResizeableContainerView::clampCenterAndNotify() {
    adjustPositionFor(center(), true);
    if (auto d = customDelegate()) d->updateAffinityOfResizeableContainerView(*this);
}

void ResizeableContainerView::handlePanGesture(PanGestureRecognizer& g) {
    if (!isSelectedStyle) return;
    const Point t = g.translationInView(superview());
    if (g.state() == GestureState::Began) initialPoint = center();
    // The translation counts from the start of the drag, so it is added to the stored starting
    // centre and not to the current one.
    adjustPositionFor(initialPoint + t, true);
    if (g.state() != GestureState::Began && g.state() != GestureState::Changed) clampCenterAndNotify();
}

void ResizeableContainerView::handlePinchGesture(PinchGestureRecognizer& g) {
    if (!isSelectedStyle || g.scale() == 0) return;
    const auto state = g.state();
    if (state == GestureState::Began) initialScale = scale;
    if (state == GestureState::Began || state == GestureState::Changed) {
        double s = float(initialScale * g.scale());
        // At a limit the recogniser's own scale is pulled back too. From 2, a pinch of 3 asks for
        // 6, is held at 4, and the recogniser is set to 2, so pinching back in responds at once.
        if (s > MAX_ZOOM_SCALE) {
            s = MAX_ZOOM_SCALE;
            g.setScale(MAX_ZOOM_SCALE / initialScale);
        } else if (s < flMinimumScale) {
            s = flMinimumScale;
            g.setScale(flMinimumScale / initialScale);
        }
        setScaleOfContent(s);
    } else {
        clampCenterAndNotify();
    }
}

// Works in increments: r is the turn since the last call, because the recogniser is reset to 0
// each time. flTotalRotation sums the turns and can differ from the angle shown.
void ResizeableContainerView::handleRotationGesture(RotationGestureRecognizer& g) {
    if (!isSelectedStyle) return;
    const auto state = g.state();
    if (state == GestureState::Changed) {
        const double r = g.rotation();
        flTotalRotation += r;
        if (flTotalRotation >= 2 * M_PI)
            flTotalRotation -= 2 * M_PI;
        else if (flTotalRotation <= -2 * M_PI)
            flTotalRotation += 2 * M_PI;
        // Within 0.2 radians of upright the item snaps straight. From upright, two turns of 0.15
        // leave it at 0 first, then the sum of 0.30 lets the second turn through and it shows
        // 0.15.
        if (std::fabs(flTotalRotation) > 0.2) {
            setTransform(transform().rotated(r));
        } else {
            const AffineTransform t = transform();
            const double present = float(std::atan2(t.b, t.a));
            setTransform(t.rotated(-present));
        }
        keepHandlesOnParent();
        g.setRotation(0);
    }
    // Kept in step with the transform because setScaleOfContent rebuilds from it. A later pinch
    // would otherwise undo the turn.
    flCurrentRotation = float(transform().rotationAngle());
    if (state != GestureState::Began && state != GestureState::Changed) {
        // The sum keeps running through the snap band: a second small turn adds to the first
        // rather than snapping upright again.
        if (auto d = customDelegate()) d->updateAffinityOfResizeableContainerView(*this);
    }
}

void ResizeableContainerView::handleResizePan(PanGestureRecognizer& g) {
    if (!isSelectedStyle) return;
    View* sv = superview();
    const auto state = g.state();
    if (state == GestureState::Began) {
        g_resizeActive = true;
        const Rect hb = imgViewBtnResizer->bounds();
        // Measured from where the handle really is, which may be inside its corner if it was moved
        // to stay on the parent.
        initialPoint = imgViewBtnResizer->convertPointTo(Point{hb.width() / 2, hb.height() / 2}, sv);
        const Point d = initialPoint - center();
        g_startRadius = std::hypot(d.x, d.y);
        g_startAngle = std::atan2(d.y, d.x);
        initialArg = flCurrentRotation;
        initialScale = scale;
    }
    if (state == GestureState::Began || state == GestureState::Changed) {
        // The vector from centre to finger gives both results: its change of angle turns the item
        // and its change of length scales it. Starting at (30, 40) and dragging to (60, 80)
        // doubles the radius from 50 to 100, so the scale doubles and the angle stays.
        const Point d = initialPoint + g.translationInView(sv) - center();
        flCurrentRotation = std::atan2(d.y, d.x) + initialArg - g_startAngle;
        // A handle lying exactly on the centre has no radius to compare with, so the scale is left
        // alone.
        double s = g_startRadius > 0 ? std::hypot(d.x, d.y) * initialScale / g_startRadius : scale;
        s = std::max(s, flMinimumScale);
        s = std::min(s, MAX_ZOOM_SCALE);
        setScaleOfContent(s);
        return;
    }
    g_resizeActive = false;
    adjustPositionFor(center(), true);
    if (auto d = customDelegate()) {
        // The delegate stores the angle the handle set; a cancelled drag keeps the old sum.
        const double kept = flTotalRotation;
        flTotalRotation = flCurrentRotation;
        d->updateAffinityOfResizeableContainerView(*this);
        flTotalRotation = kept;
    } else {
        flTotalRotation = float(transform().rotationAngle());
    }
    // After a finished drag the running sum takes the angle shown, so the next rotation gesture
    // continues from there.
    if (state == GestureState::Ended) flTotalRotation = float(transform().rotationAngle());
}

void ResizeableContainerView::handleTapGesture() {
    // Activation comes first, so a delegate shared by two items hears the old one's end of editing
    // before the new one's start.
    setActiveContainerView(std::static_pointer_cast<ResizeableContainerView>(shared_from_this()));
    if (auto d = customDelegate()) {
        d->startEditingResizeableContainerView();
        d->singleTapOnResizeableContainer(*this);
    }
}

void ResizeableContainerView::handleDoubleTapGesture() {
    setActiveContainerView(std::static_pointer_cast<ResizeableContainerView>(shared_from_this()));
    if (auto d = customDelegate()) d->doubleTapOnResizeableContainer(*this);
}

} // namespace tintora
