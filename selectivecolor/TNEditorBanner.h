#pragma once
// The selective-colour editor's banner: made where the remote configuration switches it on,
// taken away where it switches it off, and placed right above the bottom bar once loaded.

#include "engagement/BannerAdManager.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace tintora {

class TNEditorBanner {
public:
    // Makes or removes `manager` (the editor's) as the configuration says; `delegate` hears
    // when the banner loaded.
    static void loadBannerView(std::shared_ptr<BannerAdManager>& manager,
                               const std::shared_ptr<platform::ui::ViewController>& screen,
                               const std::shared_ptr<BannerAdManagerDelegate>& delegate);
    static void placeAboveBottomBar(const platform::ui::ViewPtr& bannerView,
                                    const platform::ui::ViewPtr& bottomBar);
    // Moves `panel` (one of the panels that open above the bottom bar) up so that its
    // controls, which end `controlsBottom` points below its top when it is open (its height
    // when negative), end `gap` points above the banner, when the banner would otherwise
    // cover them.
    static void keepPanelAboveBanner(const platform::ui::ViewPtr& panel,
                                     const platform::ui::ViewPtr& bannerView, double gap,
                                     double controlsBottom = -1);
};

} // namespace tintora
