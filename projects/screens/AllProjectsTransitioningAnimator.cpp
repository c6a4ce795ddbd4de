/*
 * Runs a push or pop as one animation in which both screens slide while a separate image view
 * moves above them. Both screens first describe their end of the flight, then get a hook before
 * the animation and another after it. Each way out of animateTransition ends in
 * completeTransition, which tells the navigation that the transition is over. A pair of accessors
 * shared by all animators decides whether the image view is hidden for the arriving screen, and
 * that flag is cleared when the animation ends.
 */
#include "projects/screens/AllProjectsTransitioningAnimator.h"

#include "platform/ui/AnimationOptions.h"
#include "platform/ui/ImageView.h"
#include "projects/screens/ProjectsHomeScreen.h"
#include "ui/ProjectTransitioningProtocol.h"

#include <memory>

namespace tintora {

using namespace platform::ui;
using platform::graphics::AffineTransform;

namespace {

// The home screen's own flag.
AllProjectsTransitioningAnimator::HomeScreenFlag homeScreenAccess() {
    // Both accessors test the screen's type themselves: another kind of screen, or null, reads as
    // false and ignores the set.
    return {[](ViewController* vc) {
                auto* home = dynamic_cast<ProjectsHomeScreen*>(vc);
                return home && home->transitionAnimationDisabled();
            },
            [](ViewController* vc, bool disable) {
                if (auto* home = dynamic_cast<ProjectsHomeScreen*>(vc))
                    home->setBoolDisableTranxAnimation(disable);
            }};
}

AllProjectsTransitioningAnimator::HomeScreenFlag& flagAccess() {
    // Built on first use and then shared, so replacing the accessors changes the behaviour of all
    // animators at once.
    static AllProjectsTransitioningAnimator::HomeScreenFlag access = homeScreenAccess();
    return access;
}

bool homeScreenFlag(ViewController* vc) {
    const auto& access = flagAccess();
    return vc && access.get && access.get(vc);
}

void resetHomeScreenFlag(ViewController* vc) {
    const auto& access = flagAccess();
    // The setter runs just when the flag is set, so a screen whose flag is already false is not
    // touched.
    if (vc && access.get && access.set && access.get(vc)) access.set(vc, false);
}

} // namespace

void AllProjectsTransitioningAnimator::setHomeScreenFlagAccess(HomeScreenFlag access) {
    // Empty accessors put the home screen's own back.
    flagAccess() = (access.get || access.set) ? std::move(access) : homeScreenAccess();
}

const AllProjectsTransitioningAnimator::HomeScreenFlag&
AllProjectsTransitioningAnimator::homeScreenFlagAccess() {
    return flagAccess();
}

double AllProjectsTransitioningAnimator::transitionDuration(TransitionContext*) {
    return kDuration;
}

void AllProjectsTransitioningAnimator::animateTransition(TransitionContext& context) {
    auto container = context.containerView();
    auto fromVC = context.viewControllerForKey(TransitionKey::From);
    auto toVC = context.viewControllerForKey(TransitionKey::To);
    auto fromView = context.viewForKey(TransitionKey::From);
    auto toView = context.viewForKey(TransitionKey::To);
    if (!container || !fromVC || !toVC || !fromView || !toView) {
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }
    // Measured before any transform is set, because the slide distances come from the
    // untransformed frames.
    const double arrivingWidth = toView->frame().width();
    const Rect leavingFrame = fromView->frame();

    container->addSubview(toView);

    auto* fromScreen = dynamic_cast<ProjectTransitioningProtocol*>(fromVC.get());
    auto* toScreen = dynamic_cast<ProjectTransitioningProtocol*>(toVC.get());
    if (!fromScreen || !toScreen) {
        // Without both descriptions there is nothing to fly: the arriving view simply
        // replaces the leaving one.
        context.completeTransition(true);
        return;
    }
    auto fromProperty = fromScreen->getFromTransitionView();
    auto toProperty = toScreen->getToTransitionView();
    // An empty description stands in for a missing one, so the code below can read both without
    // null checks.
    if (!fromProperty) fromProperty = std::make_shared<TransitioningProperty>();
    if (!toProperty) toProperty = std::make_shared<TransitioningProperty>();

    auto flying = ImageView::create(fromProperty->imgToTransition);
    flying->setFrame(fromProperty->rectFrame);
    flying->contentMode = ContentMode::ScaleAspectFill;
    flying->setClipsToBounds(true);
    flying->autoresizingMask = AutoresizingNone;
    flying->accessibilityIdentifier = "transitionImageView";
    container->insertSubviewAbove(flying, toView);
    if (auto replicate = fromProperty->viewToReplicate.lock()) {
        flying->setBorderColor(replicate->borderColor());
        flying->setBorderWidth(replicate->borderWidth());
        flying->setCornerRadius(replicate->cornerRadius());
    }

    const bool presenting = isViewControllerPresenting;
    // With both views 390 points wide, a push starts the arriving view at +390 and moves the
    // leaving one to -390; a pop swaps the signs.
    toView->setTransform(AffineTransform::translation(presenting ? arrivingWidth : -arrivingWidth, 0));

    // The image and its starting frame are already taken, so a hook may hide the original without
    // changing what flies.
    toScreen->actionBeforeToTransition();
    fromScreen->actionBeforeFromTransition();

    if (homeScreenFlag(toVC.get())) flying->setHidden(true);

    const Rect target = toProperty->rectFrame;
    auto toReplicate = toProperty->viewToReplicate.lock();
    const double leavingShift = presenting ? -leavingFrame.width() : leavingFrame.width();
    // The completion block uses the context through this pointer, so the context must outlive the
    // animation.
    TransitionContext* ctx = &context;
    View::animateWithDuration(
        transitionDuration(&context), 0, kSpringDamping, kSpringVelocity, AnimationOptionCurveEaseOut,
        [flying, target, toView, fromView, toReplicate, leavingShift] {
            flying->setFrame(target);
            toView->setTransform(AffineTransform::identity());
            if (toReplicate) {
                flying->setBorderColor(toReplicate->borderColor());
                flying->setBorderWidth(toReplicate->borderWidth());
                flying->setCornerRadius(toReplicate->cornerRadius());
            }
            fromView->setTransform(AffineTransform::translation(leavingShift, 0));
        },
        [ctx, flying, fromView, fromVC, toVC, fromScreen, toScreen](bool) {
            resetHomeScreenFlag(toVC.get());
            // The leaving view gets its place back, or it would still be shifted sideways when
            // shown again.
            fromView->setTransform(AffineTransform::identity());
            flying->removeFromSuperview();
            toScreen->actionAfterToTransition();
            fromScreen->actionAfterFromTransition();
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
}

} // namespace tintora
