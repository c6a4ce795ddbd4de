/*
 * Creates the ad object only once MobileAds has answered with a fill, so a failed load hands the
 * completion a null ad and the error.
 */
#include "platform/services/InterstitialAd.h"

namespace platform::services {

void InterstitialAd::load(const std::string& adUnitID, const AdRequest&, Completion completion) {
    MobileAds::shared().scheduleLoad(adUnitID, [adUnitID, completion](std::optional<ServiceError> error) {
        if (!completion) return;
        if (error)
            completion(nullptr, error);
        else
            completion(std::shared_ptr<InterstitialAd>(new InterstitialAd(adUnitID)), std::nullopt);
    });
}

} // namespace platform::services
