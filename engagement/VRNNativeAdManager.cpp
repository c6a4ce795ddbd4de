/*
 * Requests a native ad for one setting, fills that setting's ad view from the answer and reports
 * the outcome through a completion. loadNativeForSettingInfo stores the setting and the
 * completion, then refreshNativeAd creates a loader with this manager as its delegate. Both loader
 * callbacks compare the sender with nAdLoader, so an answer from a replaced loader is ignored.
 * refreshNativeAd can also be called alone to load again for the stored setting.
 */
#include "engagement/VRNNativeAdManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

namespace svc = platform::services;
namespace ui = platform::ui;
namespace log = platform::foundation::log;
using platform::graphics::Color;
using platform::graphics::Rect;

std::shared_ptr<VRNNativeAdManager> VRNNativeAdManager::sharedInstance() {
    // The manager has to be owned by a shared_ptr, because it passes itself on as a delegate
    // through shared_from_this.
    static std::shared_ptr<VRNNativeAdManager> instance = create();
    return instance;
}

void VRNNativeAdManager::loadNativeForSettingInfo(const std::shared_ptr<VRNNativeAdvanceAd>& setting,
                                                  std::function<void(bool)> completion) {
    nAdvanceAd = setting;
    loadingCompletion = std::move(completion);
    refreshNativeAd();
}

void VRNNativeAdManager::refreshNativeAd() {
    // Without a setting there is no ad unit to ask for, so a waiting caller hears false at once.
    if (!nAdvanceAd) {
        finish(false);
        return;
    }
    svc::AdLoader::VideoOptions options;
    options.startMuted = true;
    options.customControlsRequested = true;
    nAdLoader = svc::AdLoader::create(nAdvanceAd->strNAdID, options);
    nAdLoader->delegate = std::static_pointer_cast<svc::AdLoaderDelegate>(shared_from_this());
    // Lowered before the request, so a failed load leaves it false even if an earlier ad was
    // bound.
    boolNAdLoaded = false;
    nAdLoader->loadRequest(getLoadRequest());
}

std::string VRNNativeAdManager::starImageNameForRating(double rating) {
    // Tested from the highest step down, so a rating drops to the half star below it: 4.7 gives
    // "stars_4_5" and 4.2 gives "stars_4".
    if (rating >= 5) return "stars_5";
    if (rating >= 4.5) return "stars_4_5";
    if (rating >= 4) return "stars_4";
    if (rating >= 3.5) return "stars_3_5";
    return {};
}

platform::graphics::ImagePtr VRNNativeAdManager::imageForStars(double rating) {
    const std::string name = starImageNameForRating(rating);
    return name.empty() ? nullptr : ui::NamedImages::imageNamed(name, platform::foundation::Bundle::main());
}

void VRNNativeAdManager::adjustAdView() {
    if (!nativeAdView) return;
    nativeAdView->setCornerRadius(6);
    nativeAdView->setBorderColor(Color::white(2.0 / 3.0));
    nativeAdView->setBorderWidth(1);
    nativeAdView->setClipsToBounds(true);
}

void VRNNativeAdManager::adjustMediaViewForAspectRatio(double aspectRatio) {
    if (!nAdvanceAd || !nAdvanceAd->nativeAdView || aspectRatio <= 0) return;
    auto media = nAdvanceAd->nativeAdView->mediaView;
    auto* parent = media ? media->superview() : nullptr;
    if (!parent) return;
    const Rect box = parent->bounds();
    // Width is tried first, then height limits it. For a ratio of 2 in a box of 300 by 100, the
    // full width would need a height of 150, so the media becomes 200 by 100 with 50 free on each
    // side.
    double w = box.size.width, h = w / aspectRatio;
    if (h > box.size.height) {
        h = box.size.height;
        w = h * aspectRatio;
    }
    media->setFrame(
        Rect{box.origin.x + (box.size.width - w) / 2, box.origin.y + (box.size.height - h) / 2, w, h});
}

void VRNNativeAdManager::adLoaderDidReceiveNativeAd(svc::AdLoader& loader,
                                                    const std::shared_ptr<svc::NativeAd>& ad) {
    if (&loader != nAdLoader.get() || !nAdvanceAd || !nAdvanceAd->nativeAdView) return;
    nativeAdView = nAdvanceAd->nativeAdView;
    auto& view = *nativeAdView;
    view.setNativeAd(ad);
    const svc::NativeAdAssets& assets = ad->assets();
    view.headlineView->setText(assets.headline);
    view.bodyView->setText(assets.body);
    view.callToActionView->setTitle(assets.callToAction);

    if (ad->hasVideoContent()) {
        view.mediaView->setHidden(false);
        view.imageView->setHidden(true);
        ad->videoController()->delegate =
            std::static_pointer_cast<svc::VideoControllerDelegate>(shared_from_this());
    } else {
        view.mediaView->setHidden(true);
        view.imageView->setHidden(false);
        // The ad view is used again by the next refresh, so an ad without images has to clear the
        // previous picture.
        view.imageView->setImage(assets.images.empty() ? nullptr : assets.images.front());
    }

    view.iconView->setImage(assets.icon);
    view.iconView->setHidden(!assets.icon);
    // The stars are null both when the ad has no rating and when the rating is too low for a
    // picture; either way the view is hidden.
    auto stars = assets.starRating ? imageForStars(*assets.starRating) : nullptr;
    view.starRatingView->setImage(stars);
    view.starRatingView->setHidden(!stars);
    // An empty text counts as absent. Visibility is set both ways, so a label hidden for one ad
    // comes back for the next.
    auto setText = [](ui::Label& label, const std::optional<std::string>& text) {
        label.setText(text.value_or(std::string()));
        label.setHidden(!text || text->empty());
    };
    setText(*view.storeView, assets.store);
    setText(*view.priceView, assets.price);
    setText(*view.advertiserView, assets.advertiser);

    // The ad view takes the tap; the media view keeps its own controls.
    view.callToActionView->userInteractionEnabled = false;
    view.mediaView->userInteractionEnabled = true;
    // Set before finish so that the completion already sees the new state.
    boolNAdLoaded = true;
    finish(true);
}

void VRNNativeAdManager::adLoaderDidFailToReceiveAdWithError(svc::AdLoader& loader,
                                                             const svc::ServiceError& error) {
    if (&loader != nAdLoader.get()) return;
    log::info("Native ad failed to load: " + error.message);
    finish(false);
}

void VRNNativeAdManager::videoControllerDidPlayVideo(svc::VideoController& controller) {
    controller.setMute(true);
}

void VRNNativeAdManager::finish(bool loaded) {
    // One answer per load.
    auto completion = std::move(loadingCompletion);
    // A moved-from std::function has an unspecified value, so the member is cleared explicitly.
    // This happens before the call, so a completion that starts another load keeps the one it
    // stores.
    loadingCompletion = nullptr;
    if (completion) completion(loaded);
}

} // namespace tintora
