#pragma once
// The view a native ad is shown in: the ten asset subviews (headline, body, call to action,
// media, main image, icon, star rating, store, price, advertiser), laid out as a card by
// default. Whoever binds an ad fills the subviews and attaches the ad; a tap anywhere on
// the card goes to the ad (the call-to-action button itself takes no touches).

#include "platform/services/NativeAd.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::services {

class NativeAdView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<NativeAdView> create(const graphics::Rect& frame = {}) {
        return ui::make<NativeAdView>(frame);
    }
    std::string className() const override { return "NativeAdView"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> headlineView;
    std::shared_ptr<ui::Label> bodyView;
    std::shared_ptr<ui::Button> callToActionView;
    // Where a video ad plays; the stand-in shows the ad's first image there.
    std::shared_ptr<ui::View> mediaView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::ImageView> starRatingView;
    std::shared_ptr<ui::Label> storeView;
    std::shared_ptr<ui::Label> priceView;
    std::shared_ptr<ui::Label> advertiserView;

    const std::shared_ptr<NativeAd>& nativeAd() const { return m_ad; }
    void setNativeAd(std::shared_ptr<NativeAd> ad);
    // Taps on the card (the ad's click); counted for tests and the host.
    int clickCount() const { return m_clicks; }

private:
    std::shared_ptr<NativeAd> m_ad;
    int m_clicks = 0;
};

} // namespace platform::services
