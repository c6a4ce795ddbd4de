/*
 * Runs the app inside a test process and puts its global state back between runs. The constructor
 * points the sandbox, user defaults, run loop and device profile at test values, then fills
 * `services`, which a test may alter before launching. launch wraps a copy of those services so
 * that calls land in `calls`, hands them to a new AppDelegate and drains the queued work; advance
 * then moves time on. relaunch and the destructor both end the running app first, because
 * background work has to finish before the shared state it may use is reset.
 */
#include "tests/support/AppHarness.h"

#include "app/LaunchSequenceManager.h"
#include "app/Rateus.h"
#include "app/VRNDeeplink.h"
#include "collage/COLDataController.h"
#include "collage/LayoutManager.h"
#include "content/ShopInfoCenter.h"
#include "engagement/AnalyticConfig.h"
#include "engagement/FullScreenAd.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/Database.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SearchAdsClient.h"
#include "platform/services/SocialKit.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/TrackingManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "projects/screens/ProjectThumbnailCache.h"
#include "projects/services/ProjectManager.h"
#include "routing/AppStoryboard.h"
#include "serverprocessing/AIArtAPICaller.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/DataDownloader.h"
#include "serverprocessing/NetworkClient.h"
#include "serverprocessing/ServerCommunicator.h"
#include "ui/CustomAlertManager.h"
#include "vrnkit/VRKeyedContext.h"
#include "vrnkit/VRNInternetConnection.h"

#include <stdexcept>
#include <type_traits>

namespace tintora::testing {

using namespace platform;

namespace {

// Wraps one service function so that its name is logged before the inner function runs; calls made
// from within the inner one therefore come later in the log. An empty inner function is allowed: a
// void call is then only logged, and any other call returns a value-initialised R, such as false
// for a bool.
template <class R, class... A>
std::function<R(A...)> recorded(std::vector<std::string>* log, std::string name,
                                std::function<R(A...)> inner) {
    // The log is held by plain pointer, so the vector has to outlive the returned function. The
    // inner function is captured by value, so replacing the member it came from later does not
    // affect this wrapper.
    return [log, name, inner](A... args) -> R {
        log->push_back(name);
        if constexpr (std::is_void_v<R>) {
            if (inner) inner(std::forward<A>(args)...);
        } else {
            if (!inner) return R{};
            return inner(std::forward<A>(args)...);
        }
    };
}

} // namespace

AppHarness::AppHarness(const ui::DeviceProfile& profile) {
    // The root is set before the steps below so that whatever they read or write lands in this
    // harness's own folder.
    foundation::Sandbox::setRoot(m_sandbox.path());
    foundation::UserDefaults::resetStandard();
    foundation::RunLoop::main().reset();
    foundation::RunLoop::main().useVirtualClock(0);
    ui::DeviceProfile::setCurrent(profile);

    resetSharedServices();
    // relaunch does not repeat this reset or the fake database set-up below, so remote config
    // values and the database tree are carried over to a relaunched app. The analytics sink is
    // cleared in both places.
    services::RemoteConfig::remoteConfig().reset();
    services::AnalyticsSink::shared().clear();
    m_database = std::make_shared<FakeDatabaseBackend>();
    services::Database::database()->setBackend(m_database);
    services = AppServices::makeDefault();
    // Signal handlers belong to the app process, not to the test runner.
    services.startCrashReporting = [] {};
}

AppHarness::~AppHarness() {
    // Background work is waited for while the sandbox root still points at this harness's folder.
    // The m_sandbox member itself is destroyed only after this body has ended.
    endProcess();
    foundation::RunLoop::main().reset();
    foundation::Sandbox::setRoot({});
    foundation::UserDefaults::resetStandard();
}

// Being static, this touches only process-wide singletons and nothing held by a harness. The
// constructor calls it before installing the database backend and the default services; relaunch
// calls it once the old delegate has been let go. A new shared service that keeps state needs a
// line here, or one test's state reaches the next.
void AppHarness::resetSharedServices() {
    ui::Application::shared().resetForTesting();
    // A new process opens the store afresh and starts with an empty project list.
    vrnkit::VRKeyedContext::sharedInstance().reset();
    ProjectManager::shared().reset();
    ProjectThumbnailCache::shared().clear();
    ui::Storyboard::removeAll();
    AppStoryboard::resetCaches();
    services::MobileAds::shared().reset();
    services::TrackingManager::reset();
    services::SearchAdsClient::sharedClient().reset();
    services::SocialKit::sharedInstance().reset();
    services::StoreProductSheet::reset();
    ShopInfoCenter::shared().reset();
    DataDownloader::shared().reset();
    ColorizationFirebase::shared().reset();
    NetworkClient::setShared(nullptr);
    ServerCommunicator::isServerHealthy = false;
    AIArtAPICaller::shared().reset();
    VRNMoreAppsDataFetcher::shared().reset();
    InterstitialManager::sharedInstance().reset();
    FullScreenAd::shared().reset();
    RemoteConfigManager::sharedInstance().remoteConfig = nullptr;
    LaunchSequenceManager::shareInstance()->reset();
    vrnkit::VRNInternetConnection::sharedInstance().reset();
    // The app runs as on a network unless a test takes it off (whatever this machine has).
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
    VRNDeeplink::sharedVRNDeeplink().reset();
    Rateus::resetProcessToken();
    CustomAlertManager::resetForTesting();
    LayoutManager::resetForTesting();
    COLDataController::resetForTesting();
    AnalyticConfig::setSimulatorMode(false);
    AnalyticConfig::setAppStoreReceiptURL("");
}

void AppHarness::endProcess() {
    // Without a launch there is nothing to end, so the destructor can call this for a harness that
    // was never launched.
    if (!m_delegate) return;
    foundation::dispatch::waitForBackgroundWork();
    // Drops only the harness's own reference. A test that kept the pointer returned by launch
    // still keeps that delegate alive.
    m_delegate.reset();
    ui::Application::shared().resetForTesting();
}

// Wraps a copy and leaves `services` unwrapped, so a relaunch starts again from the plain
// functions and each call is logged once, not twice. It also means that a member replaced after
// launch takes effect at the next launch. The wrappers point at `calls`, whose address is stable
// because the harness cannot be copied.
AppServices AppHarness::recordingServices() {
    AppServices s = services;
    auto* log = &calls;
    s.setDebugModeOn = recorded(log, "CDDebugLog.setDebugModeOn", s.setDebugModeOn);
    s.configFacebook = recorded(log, "AnalyticConfig.configFacebookWithApplication", s.configFacebook);
    s.configFirebase = recorded(log, "AnalyticConfig.configFirebase", s.configFirebase);
    s.configTwitter = recorded(log, "AnalyticConfig.configTwitter", s.configTwitter);
    s.startCrashReporting = recorded(log, "CrashReporter.start", s.startCrashReporting);
    s.enableDatabasePersistence =
        recorded(log, "Database.setPersistenceEnabled", s.enableDatabasePersistence);
    s.isTestBuild = recorded(log, "AnalyticConfig.isTestBuild", s.isTestBuild);
    s.enableRemoteConfig = recorded(log, "RemoteConfigManager.enableWithDevMode", s.enableRemoteConfig);
    s.registerInstagramListener =
        recorded(log, "InstagramManager.registerListener", s.registerInstagramListener);
    s.hasNotch = recorded(log, "DeviceDetector.hasNotch", s.hasNotch);
    s.initialSettingForNotch =
        recorded(log, "VRNInternetConnection.initialSettingForNotchDeive", s.initialSettingForNotch);
    s.preloadCatalogue = recorded(log, "ShopInfoCenter.preload", s.preloadCatalogue);
    s.readTotalApplicationLaunched =
        recorded(log, "read TotalApplicationLaunched", s.readTotalApplicationLaunched);
    s.writeTotalApplicationLaunched =
        recorded(log, "write TotalApplicationLaunched", s.writeTotalApplicationLaunched);
    s.trackSearchAdAttributes =
        recorded(log, "SearchAdsEvents.trackSearchAdAttributes", s.trackSearchAdAttributes);
    s.startMobileAds = recorded(log, "MobileAds.start", s.startMobileAds);
    auto tag = s.tagEvent;
    // Written out by hand, unlike the calls that use recorded, because the event name becomes part
    // of the log entry. The attributes are passed on but not logged; events() is the place to look
    // for recorded events in full.
    s.tagEvent = [log, tag](const std::string& name, const foundation::Dictionary& attributes) {
        log->push_back("EventTracker.tagEvent(" + name + ")");
        if (tag) tag(name, attributes);
    };
    auto canOpen = s.canOpenURL;
    // The URL goes into the entry, so a test can tell which one was asked about. With no function
    // set the answer is false, as if nothing could open it.
    s.canOpenURL = [log, canOpen](const std::string& url) {
        log->push_back("Application.canOpenURL(" + url + ")");
        return canOpen ? canOpen(url) : false;
    };
    s.setMaximumInterstitialLimit =
        recorded(log, "InterstitialManager.setMaximumInterstitialLimit", s.setMaximumInterstitialLimit);
    s.readMoreApps = recorded(log, "VRNMoreAppsDataFetcher.readDataFromFirebase", s.readMoreApps);
    s.getColorizationData = recorded(log, "ColorizationFirebase.getData", s.getColorizationData);
    s.setAudioSessionAmbient = recorded(log, "AudioSession.setCategory(Ambient)", s.setAudioSessionAmbient);
    s.loadArtworkData = recorded(log, "ArtworkDataController.loadDataFromFirebase", s.loadArtworkData);
    s.createFilterManager = recorded(log, "VRNFilterManager.sharedInstance", s.createFilterManager);
    s.fetchTextToImageModel = recorded(log, "DataDownloader.fetchModel", s.fetchTextToImageModel);
    s.createLayoutManager = recorded(log, "LayoutManager.shared", s.createLayoutManager);
    auto post = s.postNotification;
    s.postNotification = [log, post](const std::string& name) {
        log->push_back("post(" + name + ")");
        if (post) post(name);
    };
    s.socialKitOpenURL = recorded(log, "SocialKit.applicationOpenURL", s.socialKitOpenURL);
    s.openDeepLink = recorded(log, "VRNDeeplink.requestToOpenURL", s.openDeepLink);
    s.analyticsOpenURL = recorded(log, "AnalyticConfig.applicationOpenURL", s.analyticsOpenURL);
    s.handleBackgroundSession =
        recorded(log, "ShopInfoCenter.handleEventsForBackgroundURLSession", s.handleBackgroundSession);
    s.requestTrackingAuthorization =
        recorded(log, "TrackingManager.requestTrackingAuthorization", s.requestTrackingAuthorization);
    s.loadAppOpenAd = recorded(log, "AppOpenAd.load", s.loadAppOpenAd);
    return s;
}

// `calls` is not cleared here, so entries from two plain launches would follow one another;
// relaunch clears it first. The delegate is set before app.launch, and settle runs before
// returning, so the caller sees the state after the work queued by the launch.
std::shared_ptr<AppDelegate> AppHarness::launch(const foundation::Dictionary& options) {
    m_delegate = std::make_shared<AppDelegate>(recordingServices());
    auto& app = ui::Application::shared();
    app.setDelegate(m_delegate);
    app.launch(options);
    settle();
    return m_delegate;
}

std::shared_ptr<AppDelegate> AppHarness::relaunch(const foundation::Dictionary& options) {
    // Ending the app has to come before the run loop and singletons are reset, since it waits for
    // background work that may still use them. The log and the analytics sink are cleared last
    // before launching, so both then hold only what the new run produces.
    endProcess();
    foundation::RunLoop::main().reset();
    resetSharedServices();
    foundation::UserDefaults::resetStandard();
    services::AnalyticsSink::shared().clear();
    calls.clear();
    return launch(options);
}

// The reference points into the delegate's window, so it must not be kept across a relaunch.
// Calling this before launch throws std::logic_error instead of dereferencing null.
ui::Window& AppHarness::window() const {
    if (!m_delegate || !m_delegate->window) throw std::logic_error("the app has not been launched");
    return *m_delegate->window;
}

void AppHarness::settle() {
    foundation::dispatch::settle();
}

void AppHarness::advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
    // Timers that fell due may have queued further work, which is run here before the test looks
    // at the result.
    settle();
}

std::vector<std::string> AppHarness::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, so the rest of the string is not
    // searched. An empty prefix matches each entry.
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

std::vector<services::AnalyticsEvent> AppHarness::events() const {
    return services::AnalyticsSink::shared().recordedEvents();
}

// Compares the whole name, unlike callsStartingWith, and keeps the recorded order.
std::vector<services::AnalyticsEvent> AppHarness::eventsNamed(const std::string& name) const {
    std::vector<services::AnalyticsEvent> out;
    for (const auto& e : events())
        if (e.name == name) out.push_back(e);
    return out;
}

} // namespace tintora::testing
