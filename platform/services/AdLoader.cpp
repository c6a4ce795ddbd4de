/*
 * Turns each load outcome scheduled through MobileAds into delegate calls: the ad or the error
 * first, then the finish call. The test assets are shared by all loaders and guarded by one mutex,
 * which callers of sharedAssets must hold.
 */
#include "platform/services/AdLoader.h"

#include "platform/services/MobileAds.h"
#include "platform/services/NativeAd.h"

namespace platform::services {

namespace {
std::mutex& assetsMutex() {
    static std::mutex m;
    return m;
}
NativeAdAssets& sharedAssets() {
    static NativeAdAssets assets = NativeAdAssets::testAd();
    return assets;
}
} // namespace

void AdLoader::setTestAssets(NativeAdAssets assets) {
    std::lock_guard lock(assetsMutex());
    sharedAssets() = std::move(assets);
}

NativeAdAssets AdLoader::testAssets() {
    std::lock_guard lock(assetsMutex());
    return sharedAssets();
}

void AdLoader::loadRequest(const AdRequest&) {
    m_loading = true;
    std::weak_ptr<AdLoader> weak = weak_from_this();
    MobileAds::shared().scheduleLoad(m_adUnitID, [weak](std::optional<ServiceError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the delegate is told, so a callback may start the next load and isLoading
        // stays right.
        self->m_loading = false;
        auto delegate = self->delegate.lock();
        if (!delegate) return;
        if (error) {
            delegate->adLoaderDidFailToReceiveAdWithError(*self, *error);
        } else {
            // Assets are read on arrival, so setTestAssets still affects a load already under way.
            auto ad = std::make_shared<NativeAd>(self->m_adUnitID, testAssets(), self->m_options.startMuted);
            delegate->adLoaderDidReceiveNativeAd(*self, ad);
        }
        delegate->adLoaderDidFinishLoading(*self);
    });
}

} // namespace platform::services
