#pragma once
// The screen of a local test ad: a dark full-screen page that says it is a test ad, with
// a close button ("btnClosePressed") that dismisses the ad.

#include "platform/services/FullScreenPresentingAd.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::services {

class AdScreenViewController : public ui::ViewController {
public:
    explicit AdScreenViewController(std::weak_ptr<FullScreenPresentingAd> ad) : m_ad(std::move(ad)) {}

    std::string className() const override { return "AdScreenViewController"; }
    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    // The close button's action.
    void btnClosePressed();

private:
    std::weak_ptr<FullScreenPresentingAd> m_ad;
};

} // namespace platform::services
