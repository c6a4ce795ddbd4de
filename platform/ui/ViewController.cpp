/*
 * Drives a screen's life: lazy loading of its root view, appearance callbacks, child controllers,
 * and modal presentation and dismissal. Requests to present or dismiss climb to the root of the
 * parent chain, so that root holds the link to the presented controller. Both paths make the
 * controller links or flags first, then begin appearance transitions, then run a custom animator
 * or a tween, and finish in one completion closure that ends those transitions. Owning pointers
 * run from parent to child and from presenter to presented; the raw pointers going back are
 * cleared by hand when either side goes away.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentationEnd.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/Tween.h"
#include "platform/ui/ViewControllerTransitioningDelegate.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace log = foundation::log;

namespace {
// Returns the view itself when it has no superview, and null for null. Presentation relies on the
// first case to tell that a view is not attached to anything.
View* topmostAncestor(View* v) {
    while (v && v->superview())
        v = v->superview();
    return v;
}

// Just these two styles send the presenter through disappearance and hide its view afterwards;
// under the others it stays visible and keeps its appearance state.
bool coversPresenter(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::FullScreen || s == ModalPresentationStyle::CurrentContext;
}
// A popover with an anchor on a pad: it spans the screen (its content places itself at the
// anchor, which it reads in its final place) and appears and leaves where it is, fading,
// rather than sliding up from the bottom.
bool isAnchoredPadPopover(const ViewController& vc) {
    return vc.modalPresentationStyle == ModalPresentationStyle::Popover &&
           vc.popoverPresentation.sourceView &&
           Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}
ModalTransitionStyle transitionStyleOf(const ViewController& vc) {
    return isAnchoredPadPopover(vc) ? ModalTransitionStyle::CrossDissolve : vc.modalTransitionStyle;
}
} // namespace

ViewController::ViewController() = default;

// Children and the presented controller may be kept alive by other owners, so their raw pointers
// back to this object are cleared here rather than left dangling.
ViewController::~ViewController() {
    if (m_view && m_view->viewController() == this) m_view->setViewController(nullptr);
    for (auto& c : m_children)
        c->m_parent = nullptr;
    if (m_presented && m_presented->m_presenting == this) m_presented->m_presenting = nullptr;
}

ViewControllerPtr ViewController::create() {
    return make<ViewController>();
}

// m_view is set before viewDidLoad runs, so an override that calls view() gets the loaded view
// instead of starting a second load.
ViewPtr ViewController::view() {
    if (!m_view) {
        loadView();
        // An overridden loadView may return without setting a view; a plain one of screen size
        // then stands in, so view() still has something to return.
        if (!m_view) setView(View::create(Rect({0, 0}, screenSize())));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(const ViewPtr& v) {
    if (m_view == v) return;
    // The old view is released only if it still points here; another controller may have taken it
    // over since.
    if (m_view && m_view->viewController() == this) m_view->setViewController(nullptr);
    m_view = v;
    if (m_view) m_view->setViewController(this);
}

void ViewController::loadView() {
    auto v = View::create(Rect({0, 0}, screenSize()));
    v->autoresizingMask = FlexibleWidth | FlexibleHeight;
    v->setBackgroundColor(Color::white());
    setView(v);
}

// ---- appearance

std::vector<ViewControllerPtr> ViewController::appearanceForwardingChildren() const {
    // Reads m_view directly, so asking for the list loads no view. A child whose view is unloaded
    // or outside this tree is left out.
    std::vector<ViewControllerPtr> out;
    if (!m_view) return out;
    for (auto& c : m_children)
        if (c->m_view && c->m_view->isDescendantOf(m_view.get())) out.push_back(c);
    return out;
}

// The state changes before the callback, so a nested call in the same direction returns at once. A
// call in the opposite direction is accepted midway: Appearing goes straight to Disappearing, and
// viewDidAppear is not called for the interrupted half.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) return;
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Taken after the callback, so children added in viewWillAppear are included. The list is kept
    // so that the end call reaches the same children as the begin call, even if the tree changes
    // in between.
    m_appearanceChildren = appearanceForwardingChildren();
    for (auto& c : m_appearanceChildren)
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    bool animated = false;
    // Moved to a local because the callback below may begin a new transition, which fills the
    // member again.
    auto children = std::move(m_appearanceChildren);
    m_appearanceChildren.clear();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (auto& c : children)
        c->endAppearanceTransition();
}

// ---- naming

void ViewController::setTitle(const std::string& t) {
    m_title = t;
    m_navigationItem.title = t;
}

// ---- children

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (!child || child.get() == this || child->m_parent == this) return;
    // A child has one parent at a time: it leaves the old one first, and gets
    // didMoveToParentViewController(nullptr) before hearing of the new one.
    if (child->m_parent) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = this;
}

void ViewController::removeFromParentViewController() {
    TINTORA_ASSERT_MAIN_THREAD();
    ViewController* parent = m_parent;
    if (!parent) return;
    // The parent's vector may hold the last owning reference; this one keeps the object alive
    // through the erase and the callback after it.
    auto keep = weak_from_this().lock();
    auto& v = parent->m_children;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->get() == this) {
            v.erase(it);
            break;
        }
    }
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller asked for its own gets an enclosing one or
    // nullptr, not itself.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
    return nullptr;
}

// ---- modal presentation

Rect ViewController::presentedFrame(const ViewControllerPtr& vc, const Rect& container) const {
    if (isAnchoredPadPopover(*vc)) return Rect({0, 0}, container.size);
    switch (vc->modalPresentationStyle) {
    case ModalPresentationStyle::PageSheet:
    case ModalPresentationStyle::FormSheet:
    case ModalPresentationStyle::Popover:
    case ModalPresentationStyle::Automatic: {
        // A sheet: on a wide screen a centred card, on a phone the full width below the top inset.
        if (container.width() >= 700) {
            // In a 1024 x 768 container the card is 540 x 620 at (242, 74). In one only 500 high,
            // the card shrinks to 500 and starts at y = 0.
            double w = std::min(540.0, container.width()), h = std::min(620.0, container.height());
            return Rect(container.midX() - w / 2, container.midY() - h / 2, w, h);
        }
        // With a top inset of 20 in a 375 x 667 container, the sheet starts at y = 30 and is 637
        // high, reaching the bottom edge.
        double top = safeAreaInsets().top + 10;
        return Rect(0, top, container.width(), container.height() - top);
    }
    default:
        return Rect({0, 0}, container.size);
    }
}

// Refused requests return early, before any state changes, and their completion is not called.
void ViewController::presentViewController(const ViewControllerPtr& vc, bool animated,
                                           std::function<void()> completion) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (!vc || vc.get() == this) return;
    // A child presents through its outermost parent, so siblings in one container share a single
    // presentation slot.
    ViewController* host = this;
    while (host->m_parent)
        host = host->m_parent;
    if (host->m_presented) {
        log::warning("Attempt to present " + vc->className() + " on " + host->className() +
                     " which is already presenting " + host->m_presented->className());
        return;
    }
    if (vc->m_presenting || vc->m_parent) {
        log::warning("Application tried to present " + vc->className() + " that is already shown");
        return;
    }
    ViewPtr hostView = host->view();
    // The presented view goes beside the host's view under the topmost ancestor, not inside it, so
    // hiding the host's view later does not hide the new one.
    View* container = topmostAncestor(hostView.get());
    if (container == hostView.get()) {
        log::warning("Attempt to present " + vc->className() + " on " + host->className() +
                     " whose view is not in the window hierarchy");
        return;
    }
    // Linked before vc->view() may load the view, so viewDidLoad can already ask for the
    // presenting controller.
    host->m_presented = vc;
    vc->m_presenting = host;
    vc->m_beingPresented = true;
    ViewPtr v = vc->view();
    Rect final = presentedFrame(vc, container->bounds());
    v->setFrame(final);
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    // The delegate is held weakly; if it is gone, or returns no animator, the built-in transition
    // runs.
    if (auto td = vc->transitioningDelegate.lock())
        animator = td->animationControllerForPresentedController(vc.get(), host);
    if (!animator) container->addSubview(v);
    bool covers = coversPresenter(vc->modalPresentationStyle);
    // Remembered for the dismissal, which must undo what was done here even if the style property
    // is changed meanwhile.
    vc->m_presenterCovered = covers;
    if (covers) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);

    auto style = transitionStyleOf(*vc);
    double h = container->bounds().height();
    // t runs from 0 to 1. With h = 667 and a final y of 30, the slide starts 637 lower, at y = 667
    // just below the container, is at 348.5 for t = 0.5, and ends at 30.
    auto step = [v, final, style, h](double t) {
        if (style == ModalTransitionStyle::CrossDissolve) {
            v->setAlpha(t);
        } else {
            v->setFrame(final.offsetBy(0, (1 - t) * (h - final.y())));
        }
    };
    if (animated) step(0);
    // The closure owns vc but not the host, so a running transition does not prolong the
    // presenter's life.
    std::weak_ptr<ViewController> weakHost = host->weak_from_this();
    auto done = [vc, weakHost, covers, completion = std::move(completion)](bool) {
        vc->m_beingPresented = false;
        vc->endAppearanceTransition();
        if (auto h = weakHost.lock()) {
            if (covers) {
                h->endAppearanceTransition();
                // Hidden only now, since the presenter still shows behind the arriving view during
                // the transition. The callbacks just above may have changed what is presented,
                // hence the check that vc is still the one.
                if (h->m_presented == vc && h->m_view) h->m_view->setHidden(true);
            }
        }
        if (completion) completion();
    };
    if (animator) {
        // The animator places the arriving view in the container and ends the transition.
        auto self = std::make_shared<TransitionContext*>(nullptr);
        auto context = std::make_shared<TransitionContext>(
            std::static_pointer_cast<View>(container->shared_from_this()), host->shared_from_this(), vc,
            animated, [done, animator, vc, self](bool completed) {
                animator->animationEnded(completed);
                done(completed);
                vc->endTransition(*self);
            });
        *self = context.get();
        // Stored before the animator starts, because an animator that completes at once calls
        // endTransition, which must find the entry to remove it.
        vc->m_transitions.push_back(context);
        animator->animateTransition(*context);
        return;
    }
    Tween::run(animated ? kModalTransitionDuration : 0, step, done, Tween::Curve::EaseOut);
}

// The presented controller is dismissed in preference to this one. When the root neither presents
// nor is presented, nothing happens and the completion is not called.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    TINTORA_ASSERT_MAIN_THREAD();
    ViewController* host = this;
    while (host->m_parent)
        host = host->m_parent;
    if (host->m_presented) {
        host->dismissPresented(animated, std::move(completion));
    } else if (host->m_presenting) {
        host->m_presenting->dismissPresented(animated, std::move(completion));
    }
}

// Runs on the presenter. A second call while the dismissal is under way is ignored along with its
// completion.
void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto vc = m_presented;
    if (!vc || vc->m_beingDismissed) return;
    // Controllers presented on top of the one dismissed go first, without animation.
    if (vc->m_presented) {
        // If A presents B, B presents C and C presents D, dismissing from A collects C, D and
        // takes them down as D, C, leaving B for the animated part. The vector's references keep
        // each one alive while its links are cut.
        std::vector<ViewControllerPtr> chain;
        for (auto p = vc->m_presented; p; p = p->m_presented)
            chain.push_back(p);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& p = *it;
            ViewController* below = p->m_presenting;
            p->beginAppearanceTransition(false, false);
            if (p->m_presenterCovered && below) {
                // Shown again without appearance calls, because the controller below is itself
                // about to be dismissed.
                if (below->m_view) below->m_view->setHidden(false);
            }
            if (p->m_view) p->m_view->removeFromSuperview();
            p->endAppearanceTransition();
            if (below) below->m_presented = nullptr;
            p->m_presenting = nullptr;
        }
    }
    vc->m_beingDismissed = true;
    bool covered = vc->m_presenterCovered;
    vc->beginAppearanceTransition(false, animated);
    if (covered) {
        // Unhidden before the animation starts, since the leaving view uncovers it as it moves or
        // fades.
        if (m_view) m_view->setHidden(false);
        beginAppearanceTransition(true, animated);
    }
    ViewPtr v = vc->view();
    Rect start = v->frame();
    // The slide ends at the container's bottom edge: with h = 667 and a start y of 30, t = 1 moves
    // the view by 637 to y = 667. Without a superview the view's own height is used.
    double h = v->superview() ? v->superview()->bounds().height() : start.height();
    auto style = transitionStyleOf(*vc);
    auto step = [v, start, style, h](double t) {
        if (style == ModalTransitionStyle::CrossDissolve) {
            v->setAlpha(1 - t);
        } else {
            v->setFrame(start.offsetBy(0, t * (h - start.y())));
        }
    };
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    ViewController* self = this;
    auto done = [vc, weakSelf, self, covered, start, completion = std::move(completion)](bool) {
        // Held to the end: the completion may let go of the presenter, which is still named
        // when the end is told.
        auto presenter = weakSelf.lock();
        ViewController* p = presenter ? self : nullptr;
        if (vc->m_view) {
            // Frame and alpha go back to their values from before the animation, so the controller
            // is not left off screen or transparent if its view is used again.
            vc->m_view->removeFromSuperview();
            vc->m_view->setFrame(start);
            vc->m_view->setAlpha(1);
        }
        vc->endAppearanceTransition();
        vc->m_beingDismissed = false;
        // Cleared after viewDidDisappear, so that callback can still reach the presenter.
        vc->m_presenting = nullptr;
        if (p) {
            // The presenter shows again with nothing presented on it: what it does on
            // appearing may present anew.
            if (p->m_presented == vc) p->m_presented = nullptr;
            if (covered) p->endAppearanceTransition();
        }
        if (completion) completion();
        if (p) PresentationEnd::post(p);
    };
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (auto td = vc->transitioningDelegate.lock())
        animator = td->animationControllerForDismissedController(vc.get());
    // A custom animator needs a container to work in, so a view without a superview falls through
    // to the tween. The context's two controllers are swapped compared with presenting: vc leaves
    // and the presenter arrives.
    if (animator && v->superview()) {
        auto self = std::make_shared<TransitionContext*>(nullptr);
        auto context = std::make_shared<TransitionContext>(
            std::static_pointer_cast<View>(v->superview()->shared_from_this()), vc, shared_from_this(),
            animated, [done, animator, vc, self](bool completed) {
                animator->animationEnded(completed);
                done(completed);
                vc->endTransition(*self);
            });
        *self = context.get();
        vc->m_transitions.push_back(context);
        animator->animateTransition(*context);
        return;
    }
    // An unanimated dismissal takes the same route with a duration of 0, so the clean-up stays in
    // done alone.
    Tween::run(animated ? kModalTransitionDuration : 0, step, done, Tween::Curve::EaseIn);
}

// ---- status bar and safe area

EdgeInsets ViewController::safeAreaInsets() const {
    if (auto* w = window()) return w->safeAreaInsets();
    return DeviceProfile::current().safeAreaInsets;
}

Size ViewController::screenSize() {
    Size s = DeviceProfile::current().screenSize;
    // An empty profile size falls back to 375 x 667, so default views do not start with an empty
    // frame.
    return s.isEmpty() ? Size{375, 667} : s;
}

Responder* ViewController::nextResponder() const {
    // The chain continues from the root view's superview, not the root view, which lies below the
    // controller. A detached root view falls back to the parent, then the presenter, and nullptr
    // ends the chain.
    if (m_view && m_view->superview()) return m_view->superview();
    if (m_parent) return m_parent;
    return m_presenting;
}

Window* ViewController::window() const {
    // Does not load the view; an unloaded controller is simply in no window.
    return m_view ? m_view->window() : nullptr;
}

void ViewController::endTransition(TransitionContext* context) {
    // Matches by address and removes just that context, so a presentation and a dismissal that
    // overlap end independently.
    std::erase_if(m_transitions,
                  [context](const std::shared_ptr<TransitionContext>& c) { return c.get() == context; });
}

} // namespace platform::ui
