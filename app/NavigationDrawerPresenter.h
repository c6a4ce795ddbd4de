#pragma once
// Builds the app's drawer over a host screen: "More Apps", "Rate Us" and "Contact Us" in the
// list, "Terms" and "Privacy" below. The host keeps the presenter; the items' actions hold
// it weakly and do nothing once it is gone.

#include "app/NavigationDrawerView.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/ui/ViewController.h"
#include "vrnkit/EmailShare.h"

#include <functional>
#include <memory>

namespace tintora {

class NavigationDrawerPresenter : public platform::services::BrowserViewControllerDelegate,
                                  public std::enable_shared_from_this<NavigationDrawerPresenter> {
public:
    static constexpr double kPhoneRowHeightPer320 = 50;
    static constexpr double kPadRowHeightPer768 = 75;
    static constexpr double kTopInset = 44;
    static platform::graphics::Color titleColor() {
        return platform::graphics::Color::fromBytes(125, 125, 125);
    }

    // Stores the host weakly and builds the drawer in its view.
    static std::shared_ptr<NavigationDrawerPresenter>
    initWithPresenter(const platform::ui::ViewControllerPtr& host);

    void drawerActive(bool active, bool animated);
    // The list's row height for the main screen: 50·W/320 on a phone, 75·W/768 on a pad.
    static double rowHeight();

    void btnMoreAppsPressed();
    void btnRateUsPressed();
    void btnContactPressed();
    void btnTermsPressed();
    void btnPrivacyPressed();
    void openUrl(const std::string& url);
    void browserViewControllerDidFinish(platform::services::BrowserViewController* controller) override;

    std::weak_ptr<platform::ui::ViewController> presenterViewController;
    std::shared_ptr<NavigationDrawerView> drawerView;
    std::shared_ptr<vrnkit::EmailShare> email;

private:
    void configureDrawer();
};

} // namespace tintora
