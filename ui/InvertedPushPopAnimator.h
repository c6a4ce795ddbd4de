#pragma once
// A slide from the other side combined with a zoom of a picture from a rectangle on the
// leaving screen to a rectangle on the arriving screen. Both screens must adopt
// ProjectTransitioningProtocol; otherwise the arriving screen shows at once.

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewControllerAnimatedTransitioning.h"

namespace tintora {

class InvertedPushPopAnimator : public platform::ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 0.5;
    static constexpr const char* kZoomViewIdentifier = "transitionZoomImageView";
    double transitionDuration(platform::ui::TransitionContext*) override { return kDuration; }
    void animateTransition(platform::ui::TransitionContext& context) override;

    platform::ui::NavigationOperation operation = platform::ui::NavigationOperation::Push;
};

} // namespace tintora
