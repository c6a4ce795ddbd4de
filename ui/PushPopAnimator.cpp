/*
 * Slides the outgoing view off one side while the incoming one arrives from the other, then
 * reports the outcome to the transition context.
 */
#include "ui/PushPopAnimator.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::AffineTransform;

void PushPopAnimator::animateTransition(TransitionContext& context) {
    auto container = context.containerView();
    auto fromView = context.viewForKey(TransitionKey::From);
    auto toView = context.viewForKey(TransitionKey::To);
    if (!container || !fromView || !toView) {
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }
    bool push = operation == NavigationOperation::Push;
    double w = container->bounds().width();
    // For a push in a container 400 wide, the old view moves to -416 and the new one starts at
    // +416; a pop swaps the signs.
    AffineTransform t = AffineTransform::translation(push ? -(w + 16) : (w + 16), 0);

    container->addSubview(toView);
    toView->setAlpha(0);
    toView->setTransform(t.inverted());
    // Adding the outgoing view again puts it above the incoming one during a pop.
    if (!push) container->addSubview(fromView);

    TransitionContext* ctx = &context;
    View::animateWithDuration(
        kDuration, 0, 0.8, 1, AnimationOptionCurveEaseOut,
        [fromView, toView, t] {
            fromView->setTransform(t);
            fromView->setAlpha(0);
            toView->setTransform(AffineTransform::identity());
            toView->setAlpha(1);
        },
        [fromView, ctx](bool) {
            // Resetting the transform keeps the old view from staying shifted if it is shown
            // again.
            fromView->setTransform(AffineTransform::identity());
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
}

} // namespace tintora
