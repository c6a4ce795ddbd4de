#include "app/AppDelegate.h"

#include "app/AppDelegateFactory.h"
#include "app/AppScenes.h"
#include "app/LaunchSequenceManager.h"
#include "app/VideoLaunchScreenVC.h"
#include "device/AppInfo.h"
#include "device/VRNUserDefaults.h"
#include "engagement/AnalyticsEvent.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/services/MobileAds.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "routing/AppStoryboard.h"
#include "ui/ShopInternetCheckerView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <string>
#include <utility>

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Dictionary;
using platform::ui::Application;

namespace {

// Launch-option key → source name, in the order the keys are tested.
const std::array<std::pair<const char*, const char*>, 7> kLaunchSources = {{
    {Application::LaunchOptionsURLKey, "Protocol Handler"},
    {Application::LaunchOptionsSourceApplicationKey, "Another App"},
    {Application::LaunchOptionsLocalNotificationKey, "Local Notification"},
    {Application::LaunchOptionsRemoteNotificationKey, "Push Notification"},
    {Application::LaunchOptionsAnnotationKey, "Annotation Key"},
    {Application::LaunchOptionsLocationKey, "Location Event"},
    {Application::LaunchOptionsNewsstandDownloadsKey, "Newsstand"},
}};

std::string upperCased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

void AppDelegate::registerBundledFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto folder = platform::foundation::Bundle::main().resourcePath() / "Fonts";
        auto report = platform::graphics::Font::registerFontsInFolder(folder.string());
        if (!report.ok())
            platform::foundation::log::error(
                "Some shipped fonts are missing: " + std::to_string(report.failed.size()) + " failed");
#ifdef TINTORA_EMOJI_FONT
        // The colour emoji font, which the build puts beside the app's other fonts: text
        // with emoji draws them in colour rather than as boxes. An installed copy has it
        // among its fonts, registered above.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(folder / std::filesystem::path(TINTORA_EMOJI_FONT).filename(),
                                              ec) &&
            !platform::graphics::Font::registerFontFile(TINTORA_EMOJI_FONT))
            platform::foundation::log::error("The colour emoji font is missing; emoji draw as boxes");
#endif
    });
}

AppDelegate::AppDelegate(AppServices services) : m_services(std::move(services)) {}

bool AppDelegate::applicationWillFinishLaunchingWithOptions(Application&, const Dictionary&) {
    // The app draws with the fonts it ships, never the desktop's: registered before any screen
    // measures text.
    registerBundledFonts();
    // What the main storyboard supplies: the window and its root navigation stack.
    AppScenes::registerAll();
    if (!window) window = platform::ui::Window::create();
    std::string mainName = AppInfo().stringValueForKey(AppInfoKeyMainStoryboard).value_or("");
    if (mainName.empty()) mainName = AppScenes::kMainStoryboard;
    // The first screen's views load when the window is shown, after launching has finished
    // (as the platform does), so the services the launch configures are ready for them.
    m_initialRoot = AppStoryboard::storyboard(mainName).initialViewController();
    return true;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(Application& app, const Dictionary& options) {
    m_application = &app;
    m_services.setDebugModeOn(false);
    m_services.configFacebook(app, options);
    m_services.configFirebase();
    m_services.configTwitter();
    m_services.startCrashReporting();
    m_services.enableDatabasePersistence();
    initFirebase();
    m_services.registerInstagramListener();
    m_services.initialSettingForNotch(m_services.hasNotch());
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_services.preloadCatalogue([weak](bool, const std::string&) {
        if (auto self = weak.lock()) self->preloadCompleted();
    });
    long launches = m_services.readTotalApplicationLaunched();
    m_services.writeTotalApplicationLaunched(launches + 1);
    if (launches == 0) m_services.trackSearchAdAttributes();
    m_services.startMobileAds();
    tagLaunchSource(options);
    checkInstalledSocialMedia();
    m_services.setMaximumInterstitialLimit(2);
    m_services.readMoreApps();
    m_services.getColorizationData();
    m_services.setAudioSessionAmbient();
    showInitialScreen();
    return true;
}

void AppDelegate::showInitialScreen() {
    if (!window) return;
    if (m_initialRoot) window->setRootViewController(std::exchange(m_initialRoot, nullptr));
    window->makeKeyAndVisible();
}

void AppDelegate::preloadCompleted() {
    m_services.loadArtworkData();
    m_services.createFilterManager();
    m_services.fetchTextToImageModel();
    m_services.createLayoutManager();
    m_services.postNotification(kFetchCompletedNotification);
}

void AppDelegate::initFirebase() {
    m_services.enableRemoteConfig(m_services.isTestBuild());
}

std::string AppDelegate::launchSourceForOptions(const Dictionary& launchOptions) {
    if (launchOptions.empty()) return "Direct";
    for (const auto& [key, name] : kLaunchSources)
        if (launchOptions.count(key)) return name;
    return launchOptions.begin()->first;
}

void AppDelegate::tagLaunchSource(const Dictionary& launchOptions) {
    std::string source = launchSourceForOptions(launchOptions);
    std::int64_t number = VRNUserDefaults::integerForKey(kLaunchNumber) + 1;
    std::string numberText = log::format("%ld", static_cast<long>(number));
    VRNUserDefaults::setInteger(number, kLaunchNumber);
    m_services.tagEvent(AnalyticsEvent::kAppLaunched, {{EventAttributeKey::kSource, upperCased(source)},
                                                       {EventAttributeKey::kLaunchNumber, numberText}});
}

void AppDelegate::checkInstalledSocialMedia() {
    static const std::array<std::pair<const char*, const char*>, 2> apps = {{
        {"fbapi://", AnalyticsEvent::kFacebookInstalled},
        {"instagram://app", AnalyticsEvent::kInstagramInstalled},
    }};
    for (const auto& [url, event] : apps)
        if (m_services.canOpenURL(url)) m_services.tagEvent(event, {});
}

bool AppDelegate::applicationOpenURLOptions(Application&, const std::string& url, const Dictionary& options) {
    if (!m_services.socialKitOpenURL(url, options)) m_services.openDeepLink(url);
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(
    Application& app, const std::string& url, const std::string& sourceApplication,
    const platform::foundation::Value& annotation) {
    return m_services.analyticsOpenURL(app, url, sourceApplication, annotation);
}

void AppDelegate::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    Application&, const std::string& identifier, std::function<void()> completionHandler) {
    m_services.handleBackgroundSession(identifier, std::move(completionHandler));
}

void AppDelegate::applicationDidBecomeActive(Application&) {
    requestIDFA();
}

void AppDelegate::requestIDFA() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_services.requestTrackingAuthorization([weak] {
        // The answer may come on any thread; the window and the ad belong to the main one.
        platform::foundation::dispatch::main().async([weak] {
            if (auto self = weak.lock()) self->tryToPresentAd();
        });
    });
}

void AppDelegate::tryToPresentAd() {
    if (!appOpenAd) {
        requestAppOpenAd();
        return;
    }
    // The ad on screen stays in `appOpenAd` until it is dismissed: presenting it again would
    // fail, drop it and load another, leaving its screen with nothing to close it. A loaded ad
    // also waits while another full-screen ad shows, for the next activation.
    if (appOpenAd->isPresented() || platform::services::MobileAds::shared().presentedAd()) return;
    // The launch video owns the screen until it lifts: an ad due meanwhile (the app came back
    // while the video played) follows it, never covers it.
    if (launchScreenIsUp()) {
        presentAdAfterLaunchScreen();
        return;
    }
    // Presented over the window's top screen by the ad presenter installed at start-up.
    appOpenAd->present();
}

bool AppDelegate::launchScreenIsUp() {
    const auto& overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    return overlay && overlay->parentViewController();
}

void AppDelegate::presentAdAfterLaunchScreen() {
    if (m_launchScreenObserver.active()) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_launchScreenObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        LaunchSequenceManager::kNotificationForLaunchScreenDismissed, nullptr,
        [weak](const platform::foundation::Notification&) {
            // Once the removal has finished, not in the middle of it.
            platform::foundation::dispatch::main().async([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->m_launchScreenObserver.reset();
                // Gone to the background meanwhile: the next activation shows it.
                if (Application::shared().applicationState() != platform::ui::ApplicationState::Active)
                    return;
                if (self->appOpenAd && !self->appOpenAd->isPresented() &&
                    !platform::services::MobileAds::shared().presentedAd())
                    self->appOpenAd->present();
            });
        });
}

void AppDelegate::requestAppOpenAd() {
    appOpenAd.reset();
    m_loadingAd = true;
    std::uint64_t request = ++m_adRequest;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_services.loadAppOpenAd([weak, request](std::shared_ptr<platform::services::AppOpenAd> ad,
                                             std::optional<platform::services::ServiceError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Only the newest request may fill the slot.
        if (request != self->m_adRequest) return;
        self->m_loadingAd = false;
        if (error || !ad) {
            log::info("Failed to load app open ad: " + (error ? error->message : std::string("no ad")));
            return;
        }
        self->appOpenAd = std::move(ad);
        self->appOpenAd->fullScreenContentDelegate =
            std::static_pointer_cast<FullScreenContentDelegate>(self);
    });
}

void AppDelegate::adDidFailToPresentFullScreenContentWithError(platform::services::FullScreenPresentingAd&,
                                                               const platform::services::ServiceError&) {
    log::info("adDidFailToPresentFullScreenContentWithError");
    requestAppOpenAd();
}

void AppDelegate::adWillPresentFullScreenContent(platform::services::FullScreenPresentingAd&) {
    log::info("adWillPresentFullScreenContent");
}

void AppDelegate::adDidDismissFullScreenContent(platform::services::FullScreenPresentingAd&) {
    log::info("adDidDismissFullScreenContent");
    requestAppOpenAd();
}

void AppDelegate::showProgress() {
    if (!window) return;
    auto cover = ShopInternetCheckerView::create();
    auto screen = platform::ui::Screen::main().bounds();
    cover->setFrame(platform::graphics::Rect(0, 0, screen.width(), screen.height()));
    window->addSubview(cover);
    cover->setBackgroundColor(platform::graphics::Color::white());
    cover->autoresizingMask = platform::ui::AutoresizingNone;
    cover->showLoadingView();
    cover->enableFalseLaunchScreen(true);
    viewProgressContainer = cover;
}

void AppDelegate::removeProgress() {
    auto view = viewProgressContainer.lock();
    if (!view) return;
    if (auto cover = std::dynamic_pointer_cast<ShopInternetCheckerView>(view))
        cover->enableFalseLaunchScreen(false);
    view->removeFromSuperview();
}

std::shared_ptr<platform::ui::ApplicationDelegate> makeAppDelegate() {
    // Registering the fonts reads the system's font configuration first (a good part of the
    // start-up's time): begun here, beside the window's set-up; launching waits for it only
    // if it has not finished by then.
    platform::foundation::dispatch::global().async([] { AppDelegate::registerBundledFonts(); });
    LaunchSequenceManager::prepareLaunch();
    return std::make_shared<AppDelegate>();
}

} // namespace tintora
