#pragma once
// Shows the arriving screen at once and completes after two seconds.

#include "platform/ui/ViewControllerAnimatedTransitioning.h"

namespace tintora {

class EmptyAnimator : public platform::ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 2.0;
    double transitionDuration(platform::ui::TransitionContext*) override { return kDuration; }
    void animateTransition(platform::ui::TransitionContext& context) override;

    bool isPresenting = false;
};

} // namespace tintora
