/*
 * Thin wrappers that post to and observe the default notification centre by name; only the
 * announcement of a loaded unit carries data, its identifier under kAdUnitIDKey.
 */
#include "engagement/InterstitialNotifications.h"

namespace tintora {

using platform::foundation::NotificationCenter;

void InterstitialNotifications::postDidReceiveAd(const std::string& adUnitID) {
    NotificationCenter::defaultCenter().post(kDidReceiveAd, nullptr, {{kAdUnitIDKey, adUnitID}});
}

void InterstitialNotifications::post(const char* name) {
    NotificationCenter::defaultCenter().post(name);
}

// A notification without the key, as post() sends them, gives an empty string instead of failing.
std::string InterstitialNotifications::adUnitIDOf(const platform::foundation::Notification& notification) {
    auto it = notification.userInfo.find(kAdUnitIDKey);
    return it == notification.userInfo.end() ? std::string() : it->second.toString();
}

platform::foundation::ObserverToken
InterstitialNotifications::observe(const char* name,
                                   std::function<void(const platform::foundation::Notification&)> callback) {
    return NotificationCenter::defaultCenter().addObserver(name, nullptr, std::move(callback));
}

} // namespace tintora
