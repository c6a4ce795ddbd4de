#pragma once
// The side menu's presentation: the menu fades in while its buttons spring up into place
// one after another, 0.02 s apart; on dismissal they spring down while it fades out.

#include "platform/ui/View.h"
#include "platform/ui/ViewControllerAnimatedTransitioning.h"

#include <vector>

namespace tintora {

class AllSideMenuTransitioningAnimator : public platform::ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double kPresentDuration = 0.5;
    static constexpr double kDismissDuration = 0.7;
    static constexpr double kOffset = 50;
    static constexpr double kStagger = 0.02;
    static constexpr double kViewDuration = 0.3;

    bool isPresenting = false;

    double transitionDuration(platform::ui::TransitionContext* context) override;
    void animateTransition(platform::ui::TransitionContext& context) override;

    // The vertical move of the staggered views for one step of the transition.
    static double offsetFor(bool toTop, bool presenting);
    // Moves the views by offsetFor(toTop, presenting): at once for the first step of a
    // presentation, else each with its own spring, view i starting 0.02·i s late.
    static void changePositionsOfViews(const std::vector<platform::ui::ViewPtr>& views, bool toTop,
                                       bool presenting);
};

} // namespace tintora
