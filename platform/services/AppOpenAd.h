#pragma once
// An app-open ad: shown when the app comes to the foreground.

#include "platform/services/AdRequest.h"
#include "platform/services/FullScreenPresentingAd.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::services {

class AppOpenAd : public FullScreenPresentingAd {
public:
    enum class Orientation { Portrait, Landscape };
    using Completion = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<ServiceError>)>;

    // Answers on the main queue after the unit's fill delay: an ad, or an error.
    static void load(const std::string& adUnitID, const AdRequest& request, Orientation orientation,
                     Completion completion);

private:
    explicit AppOpenAd(std::string adUnitID) : FullScreenPresentingAd(Kind::AppOpen, std::move(adUnitID)) {}
};

} // namespace platform::services
