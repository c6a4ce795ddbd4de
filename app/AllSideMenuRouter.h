#pragma once
// Opens the side menu over a screen: the menu's scene, presented over the full screen with
// AllSideMenuTransitioningAnimator for its arrival and its departure. The router hands the
// animators out, so whoever opens the menu keeps the router.

#include "platform/ui/ViewControllerTransitioningDelegate.h"
#include "routing/RouterProtocol.h"

#include <memory>

namespace tintora {

class AllSideMenu;

class AllSideMenuRouter : public RouterProtocol,
                          public platform::ui::ViewControllerTransitioningDelegate,
                          public std::enable_shared_from_this<AllSideMenuRouter> {
public:
    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(platform::ui::ViewController* presented,
                                              platform::ui::ViewController* presenting) override;
    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(platform::ui::ViewController* dismissed) override;

    // The menu last opened (while it exists).
    std::weak_ptr<AllSideMenu> menu;
};

} // namespace tintora
