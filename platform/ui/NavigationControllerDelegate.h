#pragma once
// Hooks of a navigation stack: before and after a screen shows, and the custom animator
// for a push or pop (nullptr = the standard slide).

#include "platform/ui/ViewControllerAnimatedTransitioning.h"

#include <memory>

namespace platform::ui {

class NavigationController;
enum class NavigationOperation { None = 0, Push = 1, Pop = 2 };

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController* nav,
                                                            const ViewControllerPtr& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    virtual void navigationControllerDidShowViewController(NavigationController* nav,
                                                           const ViewControllerPtr& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(NavigationController* nav, NavigationOperation op,
                                                        const ViewControllerPtr& from,
                                                        const ViewControllerPtr& to) {
        (void)nav, (void)op, (void)from, (void)to;
        return nullptr;
    }
};

} // namespace platform::ui
