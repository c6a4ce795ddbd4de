#pragma once
// The application delegate: builds the window from the main storyboard, runs the start-up
// sequence, forwards opened URLs, hands background-session events to the content centre
// and, each time the app becomes active, asks for tracking authorisation and then shows
// or loads the app-open ad.

#include "app/AppServices.h"
#include "device/LaunchCounts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/FullScreenContentDelegate.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::services::FullScreenContentDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr const char* kTotalApplicationLaunched = launchcounts::kTotalApplicationLaunched;
    static constexpr const char* kLaunchNumber = launchcounts::kLaunchNumber;
    static constexpr const char* kFetchCompletedNotification = "fetchCompleted";

    explicit AppDelegate(AppServices services = AppServices::makeDefault());

    bool applicationWillFinishLaunchingWithOptions(platform::ui::Application& app,
                                                   const platform::foundation::Dictionary& options) override;
    bool applicationDidFinishLaunchingWithOptions(platform::ui::Application& app,
                                                  const platform::foundation::Dictionary& options) override;
    bool applicationOpenURLOptions(platform::ui::Application& app, const std::string& url,
                                   const platform::foundation::Dictionary& options) override;
    bool
    applicationOpenURLSourceApplicationAnnotation(platform::ui::Application& app, const std::string& url,
                                                  const std::string& sourceApplication,
                                                  const platform::foundation::Value& annotation) override;
    void applicationHandleEventsForBackgroundURLSessionCompletionHandler(
        platform::ui::Application& app, const std::string& identifier,
        std::function<void()> completionHandler) override;
    void applicationDidBecomeActive(platform::ui::Application& app) override;

    // The app-open ad's full-screen callbacks.
    void adDidFailToPresentFullScreenContentWithError(platform::services::FullScreenPresentingAd& ad,
                                                      const platform::services::ServiceError& error) override;
    void adWillPresentFullScreenContent(platform::services::FullScreenPresentingAd& ad) override;
    void adDidDismissFullScreenContent(platform::services::FullScreenPresentingAd& ad) override;

    void initFirebase();
    void tagLaunchSource(const platform::foundation::Dictionary& launchOptions);
    void checkInstalledSocialMedia();
    void requestIDFA();
    void tryToPresentAd();
    void requestAppOpenAd();
    void showProgress();
    void removeProgress();

    // Registers the fonts of the bundle's "Fonts" folder, once per process.
    static void registerBundledFonts();
    // The launch source for a set of launch options: the first key of the source table
    // that the options hold (table order, not key order), an unknown key's own name when
    // none of the table's keys is there, "Direct" without options.
    static std::string launchSourceForOptions(const platform::foundation::Dictionary& launchOptions);

    std::shared_ptr<platform::services::AppOpenAd> appOpenAd;
    std::weak_ptr<platform::ui::View> viewProgressContainer;

    AppServices& services() { return m_services; }
    bool isLoadingAppOpenAd() const { return m_loadingAd; }

private:
    void showInitialScreen();
    std::shared_ptr<platform::ui::ViewController> m_initialRoot;
    void preloadCompleted();

    // True while the launch video covers the home screen.
    static bool launchScreenIsUp();
    // Presents the loaded app-open ad once the launch video has lifted.
    void presentAdAfterLaunchScreen();

    AppServices m_services;
    platform::foundation::ObserverToken m_launchScreenObserver;
    platform::ui::Application* m_application = nullptr;
    bool m_loadingAd = false;
    std::uint64_t m_adRequest = 0;
};

} // namespace tintora
