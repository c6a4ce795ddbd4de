/*
 * Animates the menu in and out. animateTransition fades the whole menu view and calls
 * changePositionsOfViews twice to move the separate views: when presenting, the first call lowers
 * them and the second springs them back; when dismissing, only the second call shifts them.
 */
#include "app/AllSideMenuTransitioningAnimator.h"

#include "app/AllSideMenu.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"

namespace tintora {

using namespace platform::ui;

namespace {
ViewControllerPtr unwrapped(ViewControllerPtr vc) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) return nav->topViewController();
    return vc;
}
} // namespace

double AllSideMenuTransitioningAnimator::transitionDuration(TransitionContext*) {
    return isPresenting ? kPresentDuration : kDismissDuration;
}

// The two moves of a presentation cancel out: a centre at y 300 jumps to 350, then springs back to
// 300. On dismissal the first step adds 0 and the second goes from 300 to 350.
double AllSideMenuTransitioningAnimator::offsetFor(bool toTop, bool presenting) {
    if (presenting) return toTop ? -kOffset : kOffset;
    return toTop ? kOffset : 0;
}

void AllSideMenuTransitioningAnimator::changePositionsOfViews(const std::vector<ViewPtr>& views, bool toTop,
                                                              bool presenting) {
    const double dy = offsetFor(toTop, presenting);
    if (presenting && !toTop) {
        for (const auto& v : views)
            if (v) v->setCenter(Point{v->center().x, v->center().y + dy});
        return;
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
        ViewPtr v = views[i];
        if (!v) continue;
        View::animateWithDuration(kViewDuration, kStagger * double(i), 0.5, 0.5, AnimationOptionCurveEaseOut,
                                  [v, dy] {
                                      v->setCenter(Point{v->center().x, v->center().y + dy});
                                  });
    }
}

void AllSideMenuTransitioningAnimator::animateTransition(TransitionContext& context) {
    auto container = context.containerView();
    auto to = unwrapped(context.viewControllerForKey(TransitionKey::To));
    auto from = unwrapped(context.viewControllerForKey(TransitionKey::From));
    if (isPresenting && container) {
        // Taken as delivered, not unwrapped, so a navigation controller around the menu enters the
        // container as a whole.
        auto arriving = context.viewControllerForKey(TransitionKey::To)->view();
        arriving->setFrame(container->bounds());
        container->addSubview(arriving);
    }
    // The menu is the To side when arriving and the From side when leaving. If that controller is
    // not an AllSideMenu, no views move, but the animation below still completes the transition.
    auto menu = std::dynamic_pointer_cast<AllSideMenu>(isPresenting ? to : from);
    const bool presenting = isPresenting;
    const double duration = transitionDuration(&context);
    ViewPtr menuView = menu ? menu->view() : nullptr;
    std::vector<ViewPtr> views = menu ? menu->animatedViews() : std::vector<ViewPtr>{};
    if (menuView) menuView->setAlpha(presenting ? 0 : 1);
    changePositionsOfViews(views, false, presenting);
    // The context outlives the animation: the presentation keeps it until it completes.
    TransitionContext* ctx = &context;
    View::animateWithDuration(
        duration, 0, 1, 1, AnimationOptionCurveEaseOut,
        [menuView, presenting] {
            if (menuView) menuView->setAlpha(presenting ? 1 : 0);
        },
        [ctx](bool) { ctx->completeTransition(true); });
    // Runs alongside the fade. The eleventh view starts at 0.2 s and takes 0.3 s, so the last
    // spring is due to end at 0.5 s, within both the 0.5 s and the 0.7 s fade.
    changePositionsOfViews(views, true, presenting);
}

} // namespace tintora
