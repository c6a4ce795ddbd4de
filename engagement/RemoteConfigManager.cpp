/*
 * Wraps the remote-configuration client in one shared object that answers the ad switches and a
 * few raw values. enableWithDevMode has to run first, since it sets the client pointer the rest
 * depends on; until then switches read false, integers 0 and strings empty. refreshConfig then
 * fetches, activates and tells its caller, after which tagEvent sends the values to analytics. The
 * getters ask the client on each call and keep no copy, so an answer can change after a refresh.
 */
#include "engagement/RemoteConfigManager.h"

#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Log.h"

namespace tintora {

namespace log = platform::foundation::log;
using namespace platform::services;

RemoteConfigManager& RemoteConfigManager::sharedInstance() {
    static RemoteConfigManager instance;
    return instance;
}

// The client is picked here, so one passed to useClient takes effect only at the next call. It is
// held as a plain pointer and must outlive its use. Dev mode starts from fresh settings; otherwise
// the client's current ones are kept and adjusted.
void RemoteConfigManager::enableWithDevMode(bool devMode) {
    remoteConfig = m_client ? m_client : &RemoteConfig::remoteConfig();
    RemoteConfigSettings settings = devMode ? RemoteConfigSettings{} : remoteConfig->configSettings();
    settings.developmentMode = devMode;
    remoteConfig->setDefaultsFromPlistFileName(RemoteConfig::kDefaultsResourceName);
    // refreshConfig passes this on as the fetch's expiration, so it is zeroed together with the
    // minimum interval below.
    expirationDuration = 0;
    settings.minimumFetchInterval = 0;
    remoteConfig->setConfigSettings(settings);
}

void RemoteConfigManager::refreshConfig(std::function<void(bool)> completion) {
    if (!remoteConfig) {
        log::warning("Remote configuration refreshed before it was enabled");
        if (completion) completion(false);
        return;
    }
    remoteConfig->fetchWithExpiration(
        static_cast<double>(expirationDuration),
        [this, completion](RemoteConfigFetchStatus status, std::optional<ServiceError> error) {
            if (status != RemoteConfigFetchStatus::Success) {
                log::info("Config not fetched");
                log::info("Error " + (error ? error->message : std::string("(none)")));
                if (completion) completion(false);
                // A failed fetch still reports the values in force, after the caller has been
                // told.
                tagEvent();
                return;
            }
            log::info("Config fetched!");
            // Callers read the switches as soon as they hear back, so they hear back only
            // once the fetched values are the active ones.
            remoteConfig->activate([this, completion](bool, std::optional<ServiceError>) {
                // True stands for the fetch alone; the outcome of the activation is ignored.
                if (completion) completion(true);
                tagEvent();
            });
        });
}

std::string RemoteConfigManager::eventNameForKey(const std::string& key) {
    std::string name = AnalyticsEvent::kRemoteConfigKeyPrefix + key;
    // With the three-character prefix, a 37-character key gives 40 and stays whole, while a
    // 38-character key gives 41 and is cut to 39.
    if (name.size() > AnalyticsEvent::kMaxEventNameLength)
        name.resize(AnalyticsEvent::kMaxEventNameLength - 1);
    return name;
}

void RemoteConfigManager::tagEvent() {
    if (!remoteConfig) return;
    platform::foundation::Dictionary all;
    // Only the keys the app knows (those of its packaged defaults) are reported: whatever
    // else the service holds never reaches analytics.
    for (const std::string& key : remoteConfig->allKeysFromSource(RemoteConfigSource::Default)) {
        std::string name = eventNameForKey(key);
        std::string value = remoteConfig->configValue(key).stringValue();
        log::info("RemoteConfig Event: " + name + ", Value: " + value);
        // The summary event uses the full key, not the shortened event name.
        all[key] = value;
        EventTracker::tagEvent(name, {{EventAttributeKey::kValue, value}});
    }
    EventTracker::tagEvent(AnalyticsEvent::kRemoteConfig, all);
}

bool RemoteConfigManager::switchOn(const std::string& key) const {
    if (!remoteConfig) return false;
    const platform::foundation::Value raw = remoteConfig->configValue(key).rawValue();
    if (raw.isString()) {
        // Numeric text counts; anything else is off.
        const std::string& s = *raw.asString();
        // The match is exact: "1.0" and "true" are off as text, although a real 1.0 below is on.
        return s == "1";
    }
    if (raw.isInteger()) return raw.toInt() == 1;
    if (raw.isReal()) return raw.toDouble() == 1.0;
    return false;
}

bool RemoteConfigManager::bannerAdsOnEditingScreen() const {
    return switchOn("admob_banner_ad_editing_screen_active");
}

bool RemoteConfigManager::bannerAdsShowsOnCollageScreen() const {
    return switchOn("admob_banner_ad_collage_screen_active");
}

bool RemoteConfigManager::shouldShowFullScreenAdForPlacement(long placement) const {
    switch (placement) {
    case FullScreenAdPlacementEditToMenu:
        return switchOn("admob_fullscreen_edit_to_menu");
    case FullScreenAdPlacementShareToMenu:
        return switchOn("admob_fullscreen_share_to_menu");
    case FullScreenAdPlacementProjectStarted:
        return switchOn("admob_fullscreen_project_started");
    default:
        return false;
    }
}

long RemoteConfigManager::getNativeAdTypeForPlacement(long placement) const {
    switch (placement) {
    case NativeAdPlacementHomePromotion:
        return switchOn("ad_native_home_promotion") ? 1 : 0;
    case NativeAdPlacementHomeAllProjects:
        return switchOn("ad_native_home_allprojects") ? 1 : 0;
    default:
        return 0;
    }
}

long RemoteConfigManager::eventAfterCropDone() const {
    long v = getRemoteConfigIntegerValueForkey("admob_full_screen_crop_done");
    // 0 to 9 pass through, while 12 or -1 become 1. Before enabling, the value read is 0, which is
    // in range and returned as it is.
    return (v >= 0 && v <= 9) ? v : 1;
}

long RemoteConfigManager::getRemoteConfigIntegerValueForkey(const std::string& key) const {
    return remoteConfig ? static_cast<long>(remoteConfig->configValue(key).integerValue()) : 0;
}

std::string RemoteConfigManager::getRemoteConfigStringValueForkey(const std::string& key) const {
    return remoteConfig ? remoteConfig->configValue(key).stringValue() : std::string();
}

} // namespace tintora
