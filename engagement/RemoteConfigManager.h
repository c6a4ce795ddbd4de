#pragma once
// The app's facade over the remote-configuration client: enabled once at start-up with
// the packaged defaults, refreshed once per launch, every value reported as analytics
// events, and the ad switches answered from integer values (on only when exactly 1).

#include "platform/services/RemoteConfig.h"

#include <functional>
#include <string>

namespace tintora {

enum FullScreenAdPlacement {
    FullScreenAdPlacementEditToMenu = 0,
    FullScreenAdPlacementShareToMenu = 1,
    FullScreenAdPlacementProjectStarted = 2
};
enum NativeAdPlacement { NativeAdPlacementHomePromotion = 0, NativeAdPlacementHomeAllProjects = 1 };

class RemoteConfigManager {
public:
    static RemoteConfigManager& sharedInstance();

    void enableWithDevMode(bool devMode);
    // Fetches (expiration `expirationDuration`), activates on success, calls `completion`
    // exactly once with whether the fetch succeeded, then reports every value.
    void refreshConfig(std::function<void(bool)> completion = {});
    void tagEvent();

    bool bannerAdsOnEditingScreen() const;
    bool bannerAdsShowsOnCollageScreen() const;
    bool shouldShowFullScreenAdForPlacement(long placement) const;
    long getNativeAdTypeForPlacement(long placement) const;
    long eventAfterCropDone() const;
    long getRemoteConfigIntegerValueForkey(const std::string& key) const;
    std::string getRemoteConfigStringValueForkey(const std::string& key) const;

    // "RC_<key>", cut to its first 39 characters when longer than 40.
    static std::string eventNameForKey(const std::string& key);

    bool isEnabled() const { return remoteConfig != nullptr; }

    long expirationDuration = 0;
    platform::services::RemoteConfig* remoteConfig = nullptr;

    // Points the facade at another client (tests); nullptr goes back to the app's client.
    void useClient(platform::services::RemoteConfig* client) { m_client = client; }

private:
    bool switchOn(const std::string& key) const;
    platform::services::RemoteConfig* m_client = nullptr;
};

} // namespace tintora
