#pragma once
// One screen's banner: asks the ad network for a full-width portrait banner and, when one
// arrives, shows it at the bottom centre of the screen's view (above the home indicator on
// a notched device). A request that failed stays pending and is made again when the
// connection comes back or the screen appears again. Setting up while a request is out
// starts a new one with a new banner (the older answer is dropped).

#include "engagement/BannerAdManagerDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/BannerViewDelegate.h"

#include <memory>
#include <string>

namespace platform::net {
class Reachability;
}
namespace platform::services {
class BannerView;
}

namespace tintora {

class BannerAdManager : public platform::services::BannerViewDelegate,
                        public std::enable_shared_from_this<BannerAdManager> {
public:
    // Points the banner sits higher on a device with a notch.
    static constexpr double kNotchBottomLift = 34;

    static std::shared_ptr<BannerAdManager>
    initWithViewController(const std::shared_ptr<platform::ui::ViewController>& viewController,
                           const std::shared_ptr<BannerAdManagerDelegate>& delegate,
                           const std::string& bannerID);
    ~BannerAdManager() override;

    static constexpr double kBannerHeight = 50;
    static constexpr double kPadBannerHeight = 90;

    // Unless a banner is shown, requests one.
    void setupBannerView();
    // The hosting screen appears again: a failed request is made again.
    void bannerScreenWillAppear();
    bool isBannerAdsShowing() const { return m_bannerView != nullptr; }
    static double bannerHeight();
    // The banner on screen; nullptr when none.
    std::shared_ptr<platform::ui::View> bannerView() const { return m_bannerView; }
    // Takes a shown banner off its view and forgets it.
    void removeBannerScreen();

    const std::string& bannerID() const { return m_bannerID; }
    // A request failed and waits for the connection to come back.
    bool isPending() const { return m_pending; }

    void bannerViewDidReceiveAd(platform::services::BannerView& banner) override;
    void bannerViewDidFailToReceiveAdWithError(platform::services::BannerView& banner,
                                               const platform::services::ServiceError& error) override;

private:
    BannerAdManager() = default;
    void requestBanner();
    void connectivityChanged(bool reachable);

    std::weak_ptr<platform::ui::ViewController> m_viewController;
    std::weak_ptr<BannerAdManagerDelegate> m_delegate;
    std::string m_bannerID;
    std::shared_ptr<platform::services::BannerView> m_adBanner;
    std::shared_ptr<platform::ui::View> m_bannerView;
    bool m_pending = false;
    std::shared_ptr<platform::net::Reachability> m_reachability;
    platform::foundation::ObserverToken m_reachabilityToken;
};

} // namespace tintora
