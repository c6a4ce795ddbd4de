#pragma once
// A sideways slide with a fade for pushes and pops.

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewControllerAnimatedTransitioning.h"

namespace tintora {

class PushPopAnimator : public platform::ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 0.5;
    double transitionDuration(platform::ui::TransitionContext*) override { return kDuration; }
    void animateTransition(platform::ui::TransitionContext& context) override;

    platform::ui::NavigationOperation operation = platform::ui::NavigationOperation::Push;
};

} // namespace tintora
