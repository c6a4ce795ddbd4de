/*
 * Keeps a stack of child view controllers and shows the last one's view in its own, beneath a bar
 * with that screen's title and items. Pushes, pops and stack replacements first end any running
 * transition, then change m_stack, then call transition(), which tells the delegate and either
 * finishes at once or starts an animation. Each way ends in finishTransition(), which settles
 * views, appearance calls and containment, or puts a cancelled push or pop back. m_transition
 * marks the one change under way, and callbacks compare against it before they act.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/Tween.h"

#include <algorithm>

namespace platform::ui {

namespace log = foundation::log;

// What one change of screen needs until it ends. A delegate's animator works through `context` and
// the standard slide through `tween`; a change without animation has neither.
struct NavigationController::Transition {
    ViewControllerPtr from, to;
    NavigationOperation op = NavigationOperation::None;
    bool animated = false;
    bool visible = false;                   // appearance calls were made
    std::vector<ViewControllerPtr> leaving; // controllers that leave the stack
    std::vector<ViewControllerPtr> previousStack;
    std::shared_ptr<TransitionContext> context;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    std::shared_ptr<Tween> tween;
    std::function<void()> completion;
};

// A null root leaves the stack empty, to be filled by a later push or setViewControllers.
NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) {
        root->willMoveToParentViewController(this);
        addChildViewController(root);
        m_stack.push_back(root);
        root->didMoveToParentViewController(this);
    }
}

std::shared_ptr<NavigationController> NavigationController::create(const ViewControllerPtr& root) {
    return make<NavigationController>(root);
}

void NavigationController::loadView() {
    auto v = View::create(Rect({0, 0}, screenSize()));
    v->autoresizingMask = FlexibleWidth | FlexibleHeight;
    v->setBackgroundColor(Color::white());
    // The view has to be set before installTopView, which does nothing without one.
    setView(v);
    installTopView();
}

// Builds the bar on first use. The title label has to stay its first subview, since updateBar
// looks for it at index 0.
ViewPtr NavigationController::navigationBar() {
    if (!m_bar) {
        m_bar = View::create(Rect(0, 0, screenSize().width, kBarHeight));
        m_bar->accessibilityIdentifier = "navigationBar";
        m_bar->autoresizingMask = FlexibleWidth;
        m_bar->setBackgroundColor(Color::white(0.97));
        auto title = make<Label>(Rect(0, 0, screenSize().width, kBarHeight));
        title->setTextAlignment(TextAlignment::Center);
        title->autoresizingMask = FlexibleWidth;
        m_bar->addSubview(title);
    }
    return m_bar;
}

// Screens fill the whole view and run beneath the bar. The screen's size stands in until the view
// is loaded.
Rect NavigationController::contentFrame() const {
    auto v = viewIfLoaded();
    return v ? v->bounds() : Rect({0, 0}, screenSize());
}

void NavigationController::setBarAppearance(const BarAppearance& appearance) {
    m_appearance = appearance;
    updateBar();
}

// Lays the bar out again from m_appearance, m_barHidden and the top screen's navigation item.
// Without a loaded view it does nothing, but the setters store their values first, so loadView
// picks them up through installTopView.
void NavigationController::updateBar() {
    auto v = viewIfLoaded();
    if (!v) return;
    auto bar = navigationBar();
    double top = safeAreaInsets().top;
    const bool large = m_appearance.prefersLargeTitles;
    bar->setFrame(Rect(0, top, v->bounds().width(), kBarHeight + (large ? kLargeTitleHeight : 0)));
    bar->setBackgroundColor(m_appearance.barTintColor.value_or(Color::white(0.97)));
    if (large && !m_largeTitle) {
        m_largeTitle = make<Label>(Rect(16, kBarHeight, bar->bounds().width() - 32, kLargeTitleHeight));
        m_largeTitle->setFont(graphics::Font::boldSystemFont(34));
        m_largeTitle->autoresizingMask = FlexibleWidth;
        m_largeTitle->accessibilityIdentifier = "largeTitle";
        // Index 1 keeps the small title at index 0, where the lookup below expects it.
        bar->insertSubview(m_largeTitle, 1);
    }
    if (m_largeTitle) {
        m_largeTitle->setHidden(!large);
        m_largeTitle->setFrame(Rect(16, kBarHeight, bar->bounds().width() - 32, kLargeTitleHeight));
        m_largeTitle->setTextColor(m_appearance.largeTitleColor.value_or(Color::black()));
    }
    bar->setHidden(m_barHidden);
    // A bar already in place is raised again because a screen inserted for a slide may lie above
    // it.
    if (!m_barHidden) {
        if (bar->superview() != v.get())
            v->addSubview(bar);
        else
            v->bringSubviewToFront(bar);
    }
    if (auto top = topViewController()) {
        if (auto title =
                std::dynamic_pointer_cast<Label>(bar->subviews().empty() ? nullptr : bar->subviews()[0])) {
            title->setFrame(Rect(0, 0, bar->bounds().width(), kBarHeight));
            title->setText(top->navigationItem().title);
            title->setTextColor(m_appearance.titleColor.value_or(Color::black()));
            title->setHidden(large);
        }
        if (m_largeTitle) m_largeTitle->setText(top->navigationItem().title);
        // The top screen's bar items sit at the bar's ends, the left ones from the left edge,
        // the right ones from the right edge, each keeping its own width.
        for (auto& item : m_barItems)
            if (item->superview() == bar.get()) item->removeFromSuperview();
        // An item that has since moved to another view is forgotten here but not pulled out of
        // that view.
        m_barItems.clear();
        const double margin = 8, h = kBarHeight;
        double x = margin;
        // Items the screen shows elsewhere itself stay where they are.
        for (const auto& item : top->navigationItem().leftBarButtonItems) {
            if (!item || (item->superview() && item->superview() != bar.get())) continue;
            // An item without a width gets one equal to the bar row's height. Its height is capped
            // at the row's, and the space left is split evenly above and below.
            const double w = item->frame().width() > 0 ? item->frame().width() : h;
            const double ih = std::min(h, item->frame().height() > 0 ? item->frame().height() : h);
            item->setFrame(Rect(x, (h - ih) / 2, w, ih));
            bar->addSubview(item);
            m_barItems.push_back(item);
            x += w + margin;
        }
        x = bar->bounds().width() - margin;
        for (const auto& item : top->navigationItem().rightBarButtonItems) {
            if (!item || (item->superview() && item->superview() != bar.get())) continue;
            const double w = item->frame().width() > 0 ? item->frame().width() : h;
            const double ih = std::min(h, item->frame().height() > 0 ? item->frame().height() : h);
            // Working leftwards puts the first item outermost: in a bar 320 wide, items 40 and 30
            // wide land at x = 272 and x = 234.
            x -= w;
            item->setFrame(Rect(x, (h - ih) / 2, w, ih));
            bar->addSubview(item);
            m_barItems.push_back(item);
            x -= margin;
        }
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    // The change shows at once, whatever `animated` says.
    m_barHidden = hidden;
    updateBar();
}

// Leaves the last controller's view as the one stack view in the container, at index 0 so that the
// bar stays above it.
void NavigationController::installTopView() {
    auto v = viewIfLoaded();
    if (!v) return;
    auto top = topViewController();
    for (auto& c : m_stack) {
        // A view that sits under some other parent is left there.
        if (c != top && c->isViewLoaded() && c->viewIfLoaded()->superview() == v.get())
            c->viewIfLoaded()->removeFromSuperview();
    }
    if (top) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        if (tv->superview() != v.get()) v->insertSubview(tv, 0);
    }
    updateBar();
}

// Names just the top screen, and only once its view is loaded, so covered screens are left out.
std::vector<ViewControllerPtr> NavigationController::appearanceForwardingChildren() const {
    auto top = topViewController();
    if (top && top->isViewLoaded()) return {top};
    return {};
}

// A screen presented by this controller comes before one presented by the top screen. Either chain
// is followed to its last screen; with no presentation the result is the top screen.
ViewControllerPtr NavigationController::visibleViewController() const {
    auto p = presentedViewController();
    if (p) {
        while (p->presentedViewController())
            p = p->presentedViewController();
        return p;
    }
    auto top = topViewController();
    if (top && top->presentedViewController()) {
        auto q = top->presentedViewController();
        while (q->presentedViewController())
            q = q->presentedViewController();
        return q;
    }
    return top;
}

// ---- stack operations

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated) {
    pushViewController(vc, animated, nullptr);
}

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated,
                                              std::function<void()> completion) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (!vc) return;
    // A popped controller keeps its parent until its transition ends, so pushing it again while it
    // slides out is refused too. A refused push does not call `completion`.
    if (std::find(m_stack.begin(), m_stack.end(), vc) != m_stack.end() || vc->parentViewController()) {
        log::error("Pushing a view controller that is already in a container is not supported");
        return;
    }
    // Ended before the top is read, because a cancelled transition changes m_stack.
    finishRunningTransition();
    auto from = topViewController();
    addChildViewController(vc);
    m_stack.push_back(vc);
    transition(from, vc, NavigationOperation::Push, animated, {}, std::move(completion));
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
    TINTORA_ASSERT_MAIN_THREAD();
    finishRunningTransition();
    // Checked after the running transition has ended, as that may change the count. The last
    // controller left is not popped.
    if (m_stack.size() <= 1) return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    // Only announced here: the controller leaves its parent in finishTransition, so a cancelled
    // pop can still keep it.
    popped->willMoveToParentViewController(nullptr);
    transition(popped, m_stack.back(), NavigationOperation::Pop, animated, {popped}, nullptr);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.empty()) return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& vc,
                                                                         bool animated) {
    TINTORA_ASSERT_MAIN_THREAD();
    finishRunningTransition();
    auto it = std::find(m_stack.begin(), m_stack.end(), vc);
    // There is nothing to pop when vc is missing from the stack or already on top. With A, B, C,
    // D, popping to B returns C and D, and the one transition goes straight from D to B.
    if (it == m_stack.end() || it + 1 == m_stack.end()) return {};
    std::vector<ViewControllerPtr> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    for (auto& p : popped)
        p->willMoveToParentViewController(nullptr);
    transition(from, vc, NavigationOperation::Pop, animated, popped, nullptr);
    return popped;
}

// Replaces the whole stack with vcsIn, less nulls, repeats and controllers held by another
// container. However many controllers change, there is at most one transition, from the old top to
// the new.
void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& vcsIn, bool animated) {
    TINTORA_ASSERT_MAIN_THREAD();
    finishRunningTransition();
    std::vector<ViewControllerPtr> vcs;
    for (auto& v : vcsIn) {
        if (!v || std::find(vcs.begin(), vcs.end(), v) != vcs.end()) continue;
        if (v->parentViewController() && v->parentViewController() != this) {
            log::error("setViewControllers: a view controller is in another container; it is left out");
            continue;
        }
        vcs.push_back(v);
    }
    auto from = topViewController();
    auto to = vcs.empty() ? nullptr : vcs.back();
    std::vector<ViewControllerPtr> leaving;
    for (auto& old : m_stack)
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) leaving.push_back(old);
    for (auto& v : vcs)
        if (v->parentViewController() != this) addChildViewController(v);
    for (auto& l : leaving)
        l->willMoveToParentViewController(nullptr);
    // Read before m_stack is replaced: a new top that was already in the old stack counts as going
    // back. A, B, C to A, B is a pop; A, B, C to A, D is a push.
    bool wasInStack = to && std::find(m_stack.begin(), m_stack.end(), to) != m_stack.end();
    m_stack = vcs;
    // With the same top no screen has to move, so containment is settled here and the delegate is
    // not told of a change.
    if (from == to) {
        for (auto& l : leaving)
            l->removeFromParentViewController();
        for (auto& v : m_stack)
            v->didMoveToParentViewController(this);
        installTopView();
        return;
    }
    auto op = wasInStack ? NavigationOperation::Pop : NavigationOperation::Push;
    transition(from, to, op, animated, leaving, nullptr);
}

// ---- transitions

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                      NavigationOperation op, bool animated,
                                      std::vector<ViewControllerPtr> leaving,
                                      std::function<void()> completion) {
    // The caller has already changed m_stack. `leaving` holds the controllers to let go on
    // completion, or to put back if a pop is cancelled.
    auto t = std::make_shared<Transition>();
    t->from = from;
    t->to = to;
    t->op = op;
    t->leaving = std::move(leaving);
    t->completion = std::move(completion);
    auto v = viewIfLoaded();
    // Off screen (or not loaded yet): only the stack changes; the top view is placed when shown.
    bool onScreen = v && (appearance() == Appearance::Appeared || appearance() == Appearance::Appearing);
    t->visible = onScreen;
    // A slide needs a screen at both ends, so the first screen of an empty stack appears without
    // one.
    t->animated = animated && onScreen && from && to;
    m_transition = t;
    auto del = delegate.lock();
    if (to && del) del->navigationControllerWillShowViewController(this, to, t->animated);
    // When a screen is pushed or popped to off screen, finishing at once still settles containment
    // and makes the did-show and completion calls.
    if (!onScreen || !to) {
        finishTransition(true);
        return;
    }
    ViewPtr toView = to->view();
    toView->setFrame(contentFrame());
    // These open the appearance changes that finishTransition closes with endAppearanceTransition.
    if (from) from->beginAppearanceTransition(false, t->animated);
    to->beginAppearanceTransition(true, t->animated);
    if (!t->animated) {
        finishTransition(true);
        return;
    }
    if (del) t->animator = del->navigationControllerAnimationControllerForOperation(this, op, from, to);
    std::weak_ptr<NavigationController> weakSelf =
        std::static_pointer_cast<NavigationController>(weak_from_this().lock());
    if (t->animator) {
        // The transition owns the context that is given this callback, so a strong pointer in it
        // could keep both alive. Comparing with m_transition drops a late call from a transition
        // that has already ended.
        std::weak_ptr<Transition> weakT = t;
        t->context = std::make_shared<TransitionContext>(v, from, to, true, [weakSelf, weakT](bool done) {
            auto self = weakSelf.lock();
            auto tr = weakT.lock();
            if (self && tr && self->m_transition == tr) self->finishTransition(done);
        });
        // The transition stays open until the context's callback runs. The arriving view is not
        // inserted on this path; on completion installTopView adds it if it is not in the
        // container by then.
        t->animator->animateTransition(*t->context);
        return;
    }
    // The standard slide: the arriving screen comes in from the right on a push and the
    // leaving one goes out to the right on a pop; the other moves a third of the width.
    ViewPtr fromView = from->view();
    double w = contentFrame().width();
    Rect base = contentFrame();
    bool push = op == NavigationOperation::Push;
    if (push)
        v->insertSubviewAbove(toView, fromView);
    else
        v->insertSubviewBelow(toView, fromView);
    // The arriving view may have just gone in above the bar. This raises the bar again and gives
    // it the new top screen's title and items.
    updateBar();
    // At a width of 300 and p = 0.5, a push has the arriving screen at x = 150 and the leaving one
    // at -50; a pop has the leaving screen at 150 and the arriving one at -50.
    auto step = [fromView, toView, base, w, push](double p) {
        if (push) {
            toView->setFrame(base.offsetBy(w * (1 - p), 0));
            fromView->setFrame(base.offsetBy(-w / 3 * p, 0));
        } else {
            fromView->setFrame(base.offsetBy(w * p, 0));
            toView->setFrame(base.offsetBy(-w / 3 * (1 - p), 0));
        }
    };
    // Sets the starting places right away, so the arriving view does not wait at its resting place
    // for the tween's first step.
    step(0);
    std::weak_ptr<Transition> weakT = t;
    t->tween = Tween::run(kTransitionDuration, step, [weakSelf, weakT, fromView, base](bool) {
        // The slide leaves this view shifted sideways, so its frame is put back even if the
        // controller is gone by now.
        fromView->setFrame(base);
        auto self = weakSelf.lock();
        auto tr = weakT.lock();
        if (self && tr && self->m_transition == tr) self->finishTransition(true);
    });
}

void NavigationController::finishTransition(bool completed) {
    auto t = m_transition;
    if (!t) return;
    // Cleared before other objects are called, so a callback that navigates does not meet this
    // transition again and a second finish finds nothing to do.
    m_transition = nullptr;
    auto v = viewIfLoaded();
    if (completed) {
        // A popped controller is no longer in m_stack, so installTopView would not take its view
        // away.
        if (t->from && t->from != t->to && t->from->isViewLoaded() && v &&
            t->from->viewIfLoaded()->superview() == v.get())
            t->from->viewIfLoaded()->removeFromSuperview();
        if (t->to && t->to->isViewLoaded()) t->to->viewIfLoaded()->setFrame(contentFrame());
        installTopView();
        if (t->visible) {
            if (t->from) t->from->endAppearanceTransition();
            if (t->to) t->to->endAppearanceTransition();
        }
        for (auto& l : t->leaving)
            l->removeFromParentViewController();
        if (t->op == NavigationOperation::Push && t->to) t->to->didMoveToParentViewController(this);
        if (t->op != NavigationOperation::Push)
            for (auto& c : m_stack)
                c->didMoveToParentViewController(this);
    } else {
        // A cancelled transition puts the stack back as it was: the arriving screen goes
        // away again and the leaving one stays.
        if (t->to && t->to->isViewLoaded() && v && t->to->viewIfLoaded()->superview() == v.get())
            t->to->viewIfLoaded()->removeFromSuperview();
        // The arriving screen had been told it was appearing and the leaving one that it was
        // going, so each is now told the reverse.
        if (t->visible) {
            if (t->to) {
                t->to->beginAppearanceTransition(false, true);
                t->to->endAppearanceTransition();
            }
            if (t->from) {
                t->from->beginAppearanceTransition(true, true);
                t->from->endAppearanceTransition();
            }
        }
        if (t->op == NavigationOperation::Push) {
            auto it = std::find(m_stack.begin(), m_stack.end(), t->to);
            if (it != m_stack.end()) m_stack.erase(it);
            t->to->removeFromParentViewController();
        } else {
            // `leaving` is in stack order: after a cancelled pop from A, B, C, D to B, adding C
            // and then D restores the old stack.
            for (auto& l : t->leaving) {
                m_stack.push_back(l);
                l->didMoveToParentViewController(this);
            }
        }
        // Puts the old top's view back in the container at its full frame, wherever the animator
        // left it.
        installTopView();
    }
    // These calls come once stack and views are settled, so what they read is the final state.
    if (t->animator) t->animator->animationEnded(completed);
    if (completed && t->to)
        if (auto del = delegate.lock())
            del->navigationControllerDidShowViewController(this, t->to, t->animated);
    // Runs after a cancelled push as well, so it does not by itself mean that the screen is
    // showing.
    if (t->completion) t->completion();
}

// Ends a transition in progress at once, so that the next one starts from a settled stack. The
// tween or context is asked to finish first, which leads back through its own callback; the last
// check closes a transition that is still open after that.
void NavigationController::finishRunningTransition() {
    auto t = m_transition;
    if (!t) return;
    if (t->tween) {
        t->tween->finishNow();
    } else if (t->context) {
        t->context->completeTransition(!t->context->transitionWasCancelled());
    }
    if (m_transition == t) finishTransition(true);
}

} // namespace platform::ui
