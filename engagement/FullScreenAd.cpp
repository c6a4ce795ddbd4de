#include "engagement/FullScreenAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/MobileAds.h"
#include "platform/services/TrackingManager.h"

namespace tintora {

using namespace platform::services;

FullScreenAd& FullScreenAd::shared() {
    static FullScreenAd instance;
    return instance;
}

void FullScreenAd::preStart() {
    if (m_started) return;
    m_started = true;
    MobileAds::shared().start();
    TrackingManager::requestTrackingAuthorization([this](TrackingAuthorizationStatus) {
        platform::foundation::dispatch::main().async([this] { loadAd(); });
    });
}

void FullScreenAd::loadAd() {
    std::string unit = BuildSettings::shared().string(BuildSettings::kFullScreenAdUnitID);
    InterstitialAd::load(unit, AdRequest::request(),
                         [this](std::shared_ptr<InterstitialAd> ad, std::optional<ServiceError> error) {
                             if (error) {
                                 platform::foundation::log::info("Full-screen ad failed to load: " +
                                                                 error->message);
                                 return;
                             }
                             interstitialAd = std::move(ad);
                         });
}

void FullScreenAd::reset() {
    m_started = false;
    interstitialAd.reset();
}

} // namespace tintora
