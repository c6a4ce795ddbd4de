#pragma once
// Hands out the animators of a controller's own modal presentation and dismissal. A
// controller with such a delegate is added to the container by the animator (the context's
// "to" view), and leaves it when the dismissal's animator completes.

#include "platform/ui/ViewControllerAnimatedTransitioning.h"

#include <memory>

namespace platform::ui {

class ViewController;

class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ViewController* presented, ViewController* presenting) {
        (void)presented, (void)presenting;
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ViewController* dismissed) {
        (void)dismissed;
        return nullptr;
    }
};

} // namespace platform::ui
