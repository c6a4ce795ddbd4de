/*
 * Loads a banner through MobileAds and reports the outcome to the delegate, provided the view
 * still exists when the answer comes.
 */
#include "platform/services/BannerView.h"

#include "platform/services/MobileAds.h"

namespace platform::services {

void BannerView::loadRequest(const AdRequest&) {
    m_loading = true;
    std::weak_ptr<BannerView> weak = weak_from_this();
    MobileAds::shared().scheduleLoad(adUnitID, [weak](std::optional<ServiceError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->m_loading = false;
        auto delegate = self->delegate.lock();
        if (error) {
            if (delegate) delegate->bannerViewDidFailToReceiveAdWithError(*self, *error);
            return;
        }
        // The failure path leaves this flag alone, so a banner that once received an ad keeps it
        // after a failed reload.
        self->m_hasAd = true;
        if (delegate) {
            delegate->bannerViewDidReceiveAd(*self);
            delegate->bannerViewDidRecordImpression(*self);
        }
    });
}

} // namespace platform::services
