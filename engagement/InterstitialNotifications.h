#pragma once
// What the interstitial manager announces (default centre, no object): a unit loaded (with
// its identifier) or failed to, an ad about to be presented, and an ad dismissed (will,
// then did). Only this header spells the names.

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <string>

namespace tintora {

struct InterstitialNotifications {
    static constexpr const char* kDidReceiveAd = "ADMOB_INTERSTITIAL_DID_RECEIVE_AD";
    static constexpr const char* kDidFailToReceiveAd = "ADMOB_INTERSTITIAL_DID_FAIL_TO_RECEIVE_AD";
    static constexpr const char* kWillPresent = "ADMOB_INTERSTITIAL_WILL_PRESENT_NOTIFICATION";
    static constexpr const char* kWillDismiss = "ADMOB_INTERSTITIAL_WILL_DISMISS_NOTIFICATION";
    static constexpr const char* kDidDismiss = "ADMOB_INTERSTITIAL_DID_DISMISS_NOTIFICATION";
    // userInfo key of kDidReceiveAd.
    static constexpr const char* kAdUnitIDKey = "ADMOB_INTERSTITIAL_ID";

    static void postDidReceiveAd(const std::string& adUnitID);
    static void post(const char* name);
    // The unit of a kDidReceiveAd notification.
    static std::string adUnitIDOf(const platform::foundation::Notification& notification);
    [[nodiscard]] static platform::foundation::ObserverToken
    observe(const char* name, std::function<void(const platform::foundation::Notification&)> callback);
};

} // namespace tintora
