/*
 * Static helpers that hold no state of their own: the banner's lifetime rests in the manager
 * pointer the caller passes by reference, and the two placing functions only rewrite frames. The
 * banner is set against the bottom bar first, because the panel check reads the banner's resulting
 * frame.
 */
#include "selectivecolor/TNEditorBanner.h"

#include "engagement/RemoteConfigManager.h"
#include "platform/services/BuildSettings.h"

namespace tintora {

using namespace platform::ui;

void TNEditorBanner::loadBannerView(std::shared_ptr<BannerAdManager>& manager,
                                    const std::shared_ptr<ViewController>& screen,
                                    const std::shared_ptr<BannerAdManagerDelegate>& delegate) {
    if (RemoteConfigManager::sharedInstance().bannerAdsOnEditingScreen()) {
        // A repeated call while the banner is on keeps the existing manager, so it isn't set up
        // twice.
        if (manager) return;
        const std::string unit = platform::services::BuildSettings::shared().string(
            platform::services::BuildSettings::kBannerAdUnitID);
        manager = BannerAdManager::initWithViewController(screen, delegate, unit);
        manager->setupBannerView();
    } else if (manager) {
        // The banner is taken down while the manager still exists; the reset then empties the
        // caller's pointer, so a later call can make a new one.
        manager->removeBannerScreen();
        manager.reset();
    }
}

void TNEditorBanner::placeAboveBottomBar(const ViewPtr& bannerView, const ViewPtr& bottomBar) {
    if (!bannerView || !bottomBar) return;
    auto frame = bannerView->frame();
    frame.origin.y = bottomBar->frame().origin.y - frame.size.height;
    bannerView->setFrame(frame);
    bannerView->setBackgroundColor(platform::graphics::Color::fromBytes(0x2A, 0x2A, 0x2A));
}

void TNEditorBanner::keepPanelAboveBanner(const ViewPtr& panel, const ViewPtr& bannerView, double gap,
                                          double controlsBottom) {
    // The two frames can be compared only in one coordinate space, hence the shared superview.
    if (!panel || !bannerView || panel->superview() != bannerView->superview()) return;
    const double bottom =
        panel->frame().minY() + (controlsBottom < 0 ? panel->frame().height() : controlsBottom);
    const double limit = bannerView->frame().minY() - gap;
    if (bottom <= limit) return;
    auto frame = panel->frame();
    // With the panel at y 500, controls ending at 120, the banner at 600 and a gap of 8, bottom is
    // 620 and limit 592, so the panel rises 28 to 472.
    frame.origin.y -= bottom - limit;
    panel->setFrame(frame);
}

} // namespace tintora
