#pragma once
// An interstitial: a full-screen ad shown at a transition.

#include "platform/services/AdRequest.h"
#include "platform/services/FullScreenPresentingAd.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::services {

class InterstitialAd : public FullScreenPresentingAd {
public:
    using Completion = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<ServiceError>)>;

    // Answers on the main queue after the unit's fill delay: an ad, or an error.
    static void load(const std::string& adUnitID, const AdRequest& request, Completion completion);

private:
    explicit InterstitialAd(std::string adUnitID)
        : FullScreenPresentingAd(Kind::Interstitial, std::move(adUnitID)) {}
};

} // namespace platform::services
