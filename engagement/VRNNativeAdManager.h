#pragma once
// Loads one native ad for a setting and binds it into the setting's ad view: text assets,
// media or image, icon, star image, store, price and advertiser (each hidden when the ad
// lacks it). Video starts muted and is muted again whenever it plays. One manager per ad
// slot; the completion hears once per load whether an ad was bound.

#include "engagement/VRNNativeAdvanceAd.h"
#include "platform/services/AdLoader.h"
#include "platform/services/VideoControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class VRNNativeAdManager : public platform::services::AdLoaderDelegate,
                           public platform::services::VideoControllerDelegate,
                           public std::enable_shared_from_this<VRNNativeAdManager> {
public:
    static std::shared_ptr<VRNNativeAdManager> create() { return std::make_shared<VRNNativeAdManager>(); }
    static std::shared_ptr<VRNNativeAdManager> sharedInstance();

    void loadNativeForSettingInfo(const std::shared_ptr<VRNNativeAdvanceAd>& setting,
                                  std::function<void(bool)> completion);
    void refreshNativeAd();
    static platform::services::AdRequest getLoadRequest() { return platform::services::AdRequest::request(); }
    // The star image's name for a rating; empty below 3.5.
    static std::string starImageNameForRating(double rating);
    static platform::graphics::ImagePtr imageForStars(double rating);
    void adjustAdView();
    void adjustMediaViewForAspectRatio(double aspectRatio);

    bool boolNAdLoaded = false;
    std::shared_ptr<platform::services::NativeAdView> nativeAdView;
    std::shared_ptr<platform::services::AdLoader> nAdLoader;
    std::shared_ptr<VRNNativeAdvanceAd> nAdvanceAd;
    std::function<void(bool)> loadingCompletion;

    void adLoaderDidReceiveNativeAd(platform::services::AdLoader& loader,
                                    const std::shared_ptr<platform::services::NativeAd>& ad) override;
    void adLoaderDidFailToReceiveAdWithError(platform::services::AdLoader& loader,
                                             const platform::services::ServiceError& error) override;
    void videoControllerDidPlayVideo(platform::services::VideoController& controller) override;

private:
    void finish(bool loaded);
};

} // namespace tintora
