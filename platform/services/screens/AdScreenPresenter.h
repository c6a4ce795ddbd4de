#pragma once
// An ad presenter that shows full-screen ads as a screen: the ad screen is presented,
// without animation, from the top-most controller presented over the given root, and goes
// away when the ad is dismissed (by its close button, the host or a test). Install it with
// MobileAds::shared().setPresenter(AdScreenPresenter::presenter(...)).

#include "platform/services/MobileAds.h"
#include "platform/ui/ViewController.h"

#include <functional>

namespace platform::services {

class AdScreenPresenter {
public:
    // `root` answers the controller to present from (the window's root); none: the
    // presentation fails.
    static AdPresenter presenter(std::function<std::shared_ptr<ui::ViewController>()> root);
};

} // namespace platform::services
