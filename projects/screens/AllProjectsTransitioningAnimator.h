#pragma once
// The zoom transition between the home gallery and an editor: the project's image flies
// from its place on the leaving screen to its place on the arriving screen while both
// screens slide sideways past each other. Screens take part through
// ProjectTransitioningProtocol; a screen outside it gets no animation at all.

#include "platform/ui/ViewControllerAnimatedTransitioning.h"

#include <functional>

namespace platform::ui {
class ViewController;
}

namespace tintora {

class AllProjectsTransitioningAnimator : public platform::ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 0.5;
    static constexpr double kSpringDamping = 1.0;
    static constexpr double kSpringVelocity = 1.0;

    double transitionDuration(platform::ui::TransitionContext* context) override;
    void animateTransition(platform::ui::TransitionContext& context) override;

    bool getIsViewControllerPresenting() const { return isViewControllerPresenting; }
    void setIsViewControllerPresenting(bool presenting) { isViewControllerPresenting = presenting; }

    // True while pushing (the arriving screen comes from the right), false while popping.
    bool isViewControllerPresenting = false;

    // How the animator reads and resets the home screen's "no flying image" flag
    // (`boolDisableTranxAnimation`). The default reads the home screen's own flag; tests may
    // put other accessors in place (empty ones restore the default). An accessor answers
    // false for any other screen.
    struct HomeScreenFlag {
        std::function<bool(platform::ui::ViewController*)> get;
        std::function<void(platform::ui::ViewController*, bool)> set;
    };
    static void setHomeScreenFlagAccess(HomeScreenFlag access);
    static const HomeScreenFlag& homeScreenFlagAccess();
};

} // namespace tintora
