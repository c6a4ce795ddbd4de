#pragma once
// Every call the application delegate makes into another subsystem, as one replaceable
// function each. `makeDefault()` fills them with the real services; tests wrap them to
// record the order of start-up or to answer differently.

#include "platform/foundation/Value.h"
#include "platform/services/AppOpenAd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Application;
}

namespace tintora {

struct AppServices {
    using Dictionary = platform::foundation::Dictionary;
    using PreloadCompletion = std::function<void(bool success, const std::string& error)>;
    using AppOpenAdCompletion = std::function<void(std::shared_ptr<platform::services::AppOpenAd>,
                                                   std::optional<platform::services::ServiceError>)>;

    // ---- start-up, in the order the delegate calls them
    std::function<void(bool)> setDebugModeOn;
    std::function<void(platform::ui::Application&, const Dictionary&)> configFacebook;
    std::function<void()> configFirebase;
    std::function<void()> configTwitter;
    std::function<void()> startCrashReporting;
    std::function<void()> enableDatabasePersistence;
    std::function<bool()> isTestBuild;
    std::function<void(bool devMode)> enableRemoteConfig;
    std::function<void()> registerInstagramListener;
    std::function<bool()> hasNotch;
    std::function<void(bool)> initialSettingForNotch;
    std::function<void(PreloadCompletion)> preloadCatalogue;
    std::function<long()> readTotalApplicationLaunched;
    std::function<void(long)> writeTotalApplicationLaunched;
    std::function<void()> trackSearchAdAttributes;
    std::function<void()> startMobileAds;
    std::function<void(const std::string&, const Dictionary&)> tagEvent;
    std::function<bool(const std::string&)> canOpenURL;
    std::function<void(long)> setMaximumInterstitialLimit;
    std::function<void()> readMoreApps;
    std::function<void()> getColorizationData;
    std::function<void()> setAudioSessionAmbient;

    // ---- when the catalogue preload completes
    std::function<void()> loadArtworkData;
    std::function<void()> createFilterManager;
    std::function<void()> fetchTextToImageModel;
    std::function<void()> createLayoutManager;
    std::function<void(const std::string&)> postNotification;

    // ---- URLs and background sessions
    std::function<bool(const std::string&, const Dictionary&)> socialKitOpenURL;
    std::function<void(const std::string&)> openDeepLink;
    std::function<bool(platform::ui::Application&, const std::string&, const std::string&,
                       const platform::foundation::Value&)>
        analyticsOpenURL;
    std::function<void(const std::string&, std::function<void()>)> handleBackgroundSession;

    // ---- becoming active
    // Asks for tracking authorisation; `answered` may run on any thread.
    std::function<void(std::function<void()> answered)> requestTrackingAuthorization;
    std::function<void(AppOpenAdCompletion)> loadAppOpenAd;

    static AppServices makeDefault();
};

} // namespace tintora
