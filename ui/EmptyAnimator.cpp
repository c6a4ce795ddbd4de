/*
 * Places the views in the transition's container and reports completion from a timer on the main
 * run loop, with no animation in between.
 */
#include "ui/EmptyAnimator.h"

#include "platform/foundation/RunLoop.h"

namespace tintora {

using namespace platform::ui;

void EmptyAnimator::animateTransition(TransitionContext& context) {
    auto container = context.containerView();
    auto fromView = context.viewForKey(TransitionKey::From);
    auto toView = context.viewForKey(TransitionKey::To);
    if (container && toView) container->addSubview(toView);
    // When not presenting, the leaving view is added second and so lies above the arriving one.
    if (container && fromView && !isPresenting) container->addSubview(fromView);
    // Held as a raw pointer, so the context must outlive the delay.
    TransitionContext* ctx = &context;
    // An animation that changes nothing: only its two seconds matter.
    platform::foundation::RunLoop::main().schedule(kDuration, [ctx] { ctx->completeTransition(true); });
}

} // namespace tintora
