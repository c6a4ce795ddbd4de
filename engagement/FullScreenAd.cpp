/*
 * Keeps an interstitial loaded and replaces it once it is used up. preStart leads through the SDK
 * start and the tracking answer to loadInterstitial, whose callback stores the ad and attaches the
 * delegate; the delegate then drops a spent ad and loads the next. A generation number, raised by
 * reset, lets callbacks begun earlier recognise that they are out of date.
 */
#include "engagement/FullScreenAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/MobileAds.h"
#include "platform/services/TrackingManager.h"

namespace tintora {

using namespace platform::services;
namespace log = platform::foundation::log;

// Holds its owner by plain reference, so the FullScreenAd must outlive it.
class FullScreenAd::ContentDelegate : public FullScreenContentDelegate {
public:
    explicit ContentDelegate(FullScreenAd& owner) : m_owner(owner) {}
    void adWillPresentFullScreenContent(FullScreenPresentingAd&) override {
        log::info("Ad will present full screen content.");
    }
    void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd&, const ServiceError&) override {
        log::info("Ad did fail to present full screen content.");
        // Dropped before the new load starts, so the spent ad is not on offer while its
        // replacement is on the way.
        m_owner.interstitialAd.reset();
        m_owner.loadInterstitial();
    }
    void adDidDismissFullScreenContent(FullScreenPresentingAd&) override {
        log::info("Ad did dismiss full screen content.");
        m_owner.interstitialAd.reset();
        m_owner.loadInterstitial();
    }

private:
    FullScreenAd& m_owner;
};

FullScreenAd& FullScreenAd::shared() {
    static FullScreenAd instance;
    return instance;
}

void FullScreenAd::preStart() {
    if (didPrestartCalled) return;
    // Set before the asynchronous steps, so a second call made while the tracking answer is still
    // out does nothing.
    didPrestartCalled = true;
    MobileAds::shared().start();
    const unsigned generation = m_generation;
    TrackingManager::requestTrackingAuthorization([this, generation](TrackingAuthorizationStatus) {
        // The generation is compared after the hop to the main queue, so a reset made in between
        // also counts: captured 0, now 1, no load.
        platform::foundation::dispatch::main().async([this, generation] {
            if (generation == m_generation) loadInterstitial();
        });
    });
}

void FullScreenAd::loadInterstitial() {
    const std::string unit = BuildSettings::shared().string(BuildSettings::kFullScreenAdUnitID);
    const unsigned generation = m_generation;
    InterstitialAd::load(
        unit, AdRequest::request(),
        [this, generation](std::shared_ptr<InterstitialAd> ad, std::optional<ServiceError> error) {
            if (generation != m_generation) return;
            if (error || !ad) {
                // A failed load is not repeated from here; the next attempt needs another call to
                // loadInterstitial.
                log::info("Full-screen ad failed to load: " + (error ? error->message : std::string()));
                return;
            }
            if (!m_delegate) m_delegate = std::make_shared<ContentDelegate>(*this);
            ad->fullScreenContentDelegate = m_delegate;
            interstitialAd = std::move(ad);
        });
}

void FullScreenAd::reset() {
    didPrestartCalled = false;
    interstitialAd.reset();
    // Turns away loads and tracking answers still out, which could otherwise put an ad back after
    // the reset.
    ++m_generation;
}

} // namespace tintora
