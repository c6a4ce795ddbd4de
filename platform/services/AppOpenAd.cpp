/*
 * Requests an app-open ad through MobileAds and hands the completion either a new ad or the error;
 * with an empty completion no ad is built.
 */
#include "platform/services/AppOpenAd.h"

namespace platform::services {

void AppOpenAd::load(const std::string& adUnitID, const AdRequest&, Orientation, Completion completion) {
    MobileAds::shared().scheduleLoad(adUnitID, [adUnitID, completion](std::optional<ServiceError> error) {
        if (!completion) return;
        if (error)
            completion(nullptr, error);
        else
            completion(std::shared_ptr<AppOpenAd>(new AppOpenAd(adUnitID)), std::nullopt);
    });
}

} // namespace platform::services
