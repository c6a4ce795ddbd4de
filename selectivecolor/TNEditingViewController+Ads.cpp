// The editor's banner: shown above the bottom bar where the remote configuration switches it
// on, taken away where it switches it off.

#include "selectivecolor/TNEditingViewController.h"

#include "engagement/RemoteConfigManager.h"
#include "platform/services/BuildSettings.h"

namespace tintora {

using namespace platform::ui;

void TNEditingViewController::loadBannerView() {
    if (RemoteConfigManager::sharedInstance().bannerAdsOnEditingScreen()) {
        if (admanager) return;
        const std::string unit = platform::services::BuildSettings::shared().string(
            platform::services::BuildSettings::kBannerAdUnitID);
        admanager = BannerAdManager::initWithViewController(self(), self(), unit);
        admanager->setupBannerView();
    } else if (admanager) {
        admanager->removeBannerScreen();
        admanager.reset();
    }
}

void TNEditingViewController::bannerAdLoaded(const ViewPtr& bannerView, const ViewControllerPtr&) {
    if (!bannerView || !BottomView) return;
    auto frame = bannerView->frame();
    frame.origin.y = BottomView->frame().origin.y - frame.size.height;
    bannerView->setFrame(frame);
    bannerView->setBackgroundColor(platform::graphics::Color::fromBytes(0x2A, 0x2A, 0x2A));
}

} // namespace tintora
