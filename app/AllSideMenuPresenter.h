#pragma once
// Opens the side menu over a screen: the menu's scene, presented over the full screen with
// AllSideMenuTransitioningAnimator for its arrival and its departure. The presenter is the
// menu's transitioning delegate and hands the animators out, so whoever opens the menu keeps
// the presenter.

#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerTransitioningDelegate.h"

#include <memory>

namespace tintora {

class AllSideMenu;

class AllSideMenuPresenter : public platform::ui::ViewControllerTransitioningDelegate,
                             public std::enable_shared_from_this<AllSideMenuPresenter> {
public:
    void present(const platform::ui::ViewControllerPtr& presenting);

    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(platform::ui::ViewController* presented,
                                              platform::ui::ViewController* presenting) override;
    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(platform::ui::ViewController* dismissed) override;

    // The menu last opened (while it exists).
    std::weak_ptr<AllSideMenu> menu;
};

} // namespace tintora
