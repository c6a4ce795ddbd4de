/*
 * Binds the slots of the delegate's service table to the real subsystems. The outer lambdas
 * capture nothing, so a singleton is reached when its slot is called and not while the table is
 * being built; the order of start-up therefore stays with the caller. Many slots only forward,
 * while a few join steps whose order counts, such as registering packaged content before the
 * filter manager is touched. Results come back as return values or through callbacks passed in by
 * the caller.
 */
#include "app/AppServices.h"
#include "device/LaunchCounts.h"

#include "app/BundledContent.h"

#include "app/VRNDeeplink.h"
#include "collage/LayoutManager.h"
#include "content/ArtworkDataController.h"
#include "content/DownloadedFonts.h"
#include "content/ShopInfoCenter.h"
#include "device/DeviceDetector.h"
#include "engagement/AnalyticConfig.h"
#include "engagement/EventTracker.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "engagement/SearchAdsEvents.h"
#include "engagement/VRNAppInfo.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Database.h"
#include "platform/services/MobileAds.h"
#include "platform/services/SocialKit.h"
#include "platform/services/TrackingManager.h"
#include "platform/services/screens/AdScreenPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "projects/services/InstagramManager.h"
#include "routing/AppStoryboard.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/DataDownloader.h"
#include "vrnkit/CDDebugLog.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

using namespace platform::services;

// Each field of the struct is assigned here. A field added to the struct needs an assignment too,
// because calling an empty std::function throws std::bad_function_call. The table is returned by
// value, so replacing a slot in one copy leaves other copies alone.
AppServices AppServices::makeDefault() {
    AppServices s;
    s.setDebugModeOn = [](bool on) { vrnkit::CDDebugLog::setDebugModeOn(on); };
    s.configFacebook = [](platform::ui::Application& app, const Dictionary& options) {
        AnalyticConfig::configFacebookWithApplication(app, options);
    };
    s.configFirebase = [] { AnalyticConfig::configFirebase(); };
    s.configTwitter = [] { AnalyticConfig::configTwitter(); };
    s.startCrashReporting = [] {
        // The client's debug output is for test builds only; release builds stay quiet.
        bool debug = AnalyticConfig::isTestFlightMode() || AnalyticConfig::isSimulatorMode();
        // The flag is worked out before the client starts and copied into the callback, so it
        // stays valid even if the options are filled in after this slot has returned.
        CrashReporter::start([debug](CrashReporterOptions& options) {
            options.dsn = BuildSettings::shared().string(BuildSettings::kCrashReporterDSN);
            options.debug = debug;
        });
    };
    // Firebase's database accepts this setting only before its first use, so this slot has to run
    // ahead of the ones that read from the database.
    s.enableDatabasePersistence = [] { Database::database()->setPersistenceEnabled(true); };
    // This is the same condition that startCrashReporting uses for its debug flag. The two are
    // written out separately, so a change to what counts as a test build has to be made in both.
    s.isTestBuild = [] { return AnalyticConfig::isTestFlightMode() || AnalyticConfig::isSimulatorMode(); };
    s.enableRemoteConfig = [](bool devMode) {
        RemoteConfigManager::sharedInstance().enableWithDevMode(devMode);
    };
    s.registerInstagramListener = [] { InstagramManager::shared().registerListener(); };
    s.hasNotch = [] { return DeviceDetector::hasNotch(); };
    s.initialSettingForNotch = [](bool notch) {
        vrnkit::VRNInternetConnection::sharedInstance().initialSettingForNotchDeive(notch);
    };
    s.preloadCatalogue = [](PreloadCompletion completion) {
        ShopInfoCenter::shared().preload(std::move(completion));
    };
    s.readTotalApplicationLaunched = [] { return launchcounts::totalApplicationLaunched(); };
    // Reading and writing the count are separate slots, so adding a launch is up to the caller:
    // with 4 stored, it reads 4 and writes 5. Nothing here makes the pair atomic.
    s.writeTotalApplicationLaunched = [](long value) { launchcounts::setTotalApplicationLaunched(value); };
    s.trackSearchAdAttributes = [] { SearchAdsEvents::sharedInstance().trackSearchAdAttributes(); };
    s.startMobileAds = [] {
        MobileAds::shared().start();
        // Full-screen ads (interstitials, the app-open ad) show as a screen over the key
        // window's top screen.
        MobileAds::shared().setPresenter(
            AdScreenPresenter::presenter([]() -> std::shared_ptr<platform::ui::ViewController> {
                // The window is looked up when the presenter asks, not at start-up, so a window
                // created or replaced later is still found. Without a key window the answer is
                // null.
                auto* window = platform::ui::Application::shared().keyWindow();
                return window ? window->rootViewController() : nullptr;
            }));
        // Store sheets for the maker's apps open over the screen on top.
        VRNAppInfo::setVisibleViewControllerSource([] { return AppStoryboard::visibleViewController(); });
    };
    s.tagEvent = [](const std::string& name, const Dictionary& attributes) {
        // An event without attributes takes the one-argument overload, so no empty dictionary is
        // passed along with it.
        if (attributes.empty())
            EventTracker::tagEvent(name);
        else
            EventTracker::tagEvent(name, attributes);
    };
    s.canOpenURL = [](const std::string& url) { return platform::ui::Application::shared().canOpenURL(url); };
    s.setMaximumInterstitialLimit = [](long limit) {
        InterstitialManager::sharedInstance().setMaximumInterstitialLimit(limit);
    };
    s.readMoreApps = [] { VRNMoreAppsDataFetcher::shared().readDataFromFirebase(); };
    s.getColorizationData = [] { ColorizationFirebase::shared().getData(); };
    // On iOS, ambient audio mixes with sound from other apps and obeys the silent switch, so
    // launching does not cut off the user's music. The result is discarded, so a failure here does
    // not stop start-up.
    s.setAudioSessionAmbient = [] {
        (void)platform::media::AudioSession::sharedInstance().setCategory(
            platform::media::AudioSession::Category::Ambient);
    };

    s.loadArtworkData = [] {
        ArtworkDataController::sharedInstance().loadDataFromFirebase();
        // The load call above is given no completion, so the fonts are installed as soon as it
        // returns, whether or not the artwork data has arrived.
        DownloadedFonts::shared().install();
    };
    // The packaged picture sources are registered first, so they are already in place when the
    // filter manager is first reached. The manager is requested only for the effect of creating
    // it, which is why its reference is discarded.
    s.createFilterManager = [] {
        BundledContent::install();
        (void)VRNFilterManager::sharedInstance();
    };
    s.fetchTextToImageModel = [] {
        // The callback drops the models, so this slot only starts the fetch; its caller is not
        // told when it ends or whether it worked.
        DataDownloader::shared().fetchModel([](const std::vector<PromptSyleModelPtr>&) {});
    };
    s.createLayoutManager = [] { (void)LayoutManager::shared(); };
    s.postNotification = [](const std::string& name) {
        platform::foundation::NotificationCenter::defaultCenter().post(name);
    };

    s.socialKitOpenURL = [](const std::string& url, const Dictionary& options) {
        return SocialKit::sharedInstance().applicationOpenURL(url, options);
    };
    // Unlike the social and analytics URL slots, this one returns nothing, so the caller cannot
    // learn from it whether the link was handled.
    s.openDeepLink = [](const std::string& url) {
        VRNDeeplink::sharedVRNDeeplink().requestToOpenURL(url, nullptr);
    };
    s.analyticsOpenURL = [](platform::ui::Application& app, const std::string& url, const std::string& source,
                            const platform::foundation::Value& annotation) {
        return AnalyticConfig::application(app, url, source, annotation);
    };
    // The system's completion handler is moved on to the content centre. UIKit expects it to be
    // called once the session's events have been dealt with, so it must not be dropped along the
    // way.
    s.handleBackgroundSession = [](const std::string& identifier, std::function<void()> handler) {
        ShopInfoCenter::shared().handleEventsForBackgroundURLSession(identifier, std::move(handler));
    };

    // The status is ignored: `answered` runs the same way for a grant and a refusal. It is called
    // without a check, so it must not be empty.
    s.requestTrackingAuthorization = [](std::function<void()> answered) {
        TrackingManager::requestTrackingAuthorization(
            [answered](TrackingAuthorizationStatus) { answered(); });
    };
    // The ad unit is read from the build settings on each load, and the orientation is always
    // portrait. The ad or the error reaches the caller through the completion.
    s.loadAppOpenAd = [](AppOpenAdCompletion completion) {
        AppOpenAd::load(BuildSettings::shared().string(BuildSettings::kAppOpenAdUnitID), AdRequest::request(),
                        AppOpenAd::Orientation::Portrait, std::move(completion));
    };
    return s;
}

} // namespace tintora
