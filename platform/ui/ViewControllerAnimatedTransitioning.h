#pragma once
// A custom transition between two screens: how long it takes and how it animates. The
// animator must call `completeTransition` on the context when it is done.

#include "platform/ui/TransitionContext.h"

namespace platform::ui {

class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(TransitionContext* context) = 0;
    virtual void animateTransition(TransitionContext& context) = 0;
    virtual void animationEnded(bool transitionCompleted) { (void)transitionCompleted; }
};

} // namespace platform::ui
