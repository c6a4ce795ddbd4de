#pragma once
// Runs the launch sequence once per run of the app: puts the video overlay over the home
// screen; when the first video ends, refreshes remote configuration with a 12-second
// fallback; whichever comes first removes the overlay 0.2 s later, posts the two
// notifications, asks for tracking authorisation and, once answered, preloads the
// full-screen ad and the five interstitial slots.
//
// The overlay lifts (its fade begins) when the first video has ended and the home screen is
// ready, whichever comes later; nothing else is waited for.
//
// A first video that never reports its end (the overlay could not be made, the file
// never loads) is covered by a watchdog that starts the same sequence, so the overlay
// cannot stay up and the ads are preloaded in any case.

#include "app/ChildScreenNotice.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "ui/ViewControllerProtocol.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gl {
class GLProgramWarmUp;
}

namespace tintora {

class VideoLaunchScreenVC;

class LaunchSequenceManager : public ViewControllerProtocol,
                              public std::enable_shared_from_this<LaunchSequenceManager> {
public:
    static constexpr const char* kNotificationForLaunchScreenDismissed =
        "kNotificationForLaunchScreenDismissed";
    static constexpr const char* kNotificationForRemovedChildVCFromParentVC =
        ChildScreenNotice::kRemovedNotification;
    static constexpr const char* kAlreadyCompletedMessage = "ActionAfterRemoteConfigFetch Already Completed";
    // Seconds after the first video's end at which the sequence ends without an answer.
    static constexpr double kRemoteConfigFallback = 12.0;
    // Seconds between taking the end of the sequence and removing the overlay.
    static constexpr double kRemovalDelay = 0.2;
    // Seconds after the overlay is shown by which the first video must have ended.
    static constexpr double kFirstVideoWatchdog = 15.0;

    // Every call the sequence makes into other subsystems, replaceable by tests.
    struct Services {
        std::function<void(std::function<void(bool)>)> refreshConfig;
        // `answered` may run on any thread.
        std::function<void(std::function<void()> answered)> requestTrackingAuthorization;
        std::function<void()> preStartFullScreenAd;
        std::function<void(const std::vector<std::string>&)> preloadInterstitialAds;
        // Builds the editors' GL programs off the main thread (and loads the machine-learning
        // module there); the handle cancels the programs' build.
        std::function<std::shared_ptr<platform::gl::GLProgramWarmUp>()> warmUpPrograms;
        // Builds the effect editors' GPU kernels off the main thread (once per process).
        std::function<void()> warmUpEffects;
        static Services makeDefault();
    };

    static std::shared_ptr<LaunchSequenceManager> shareInstance();

    // Work the launch can start before any screen exists, so it runs beside the window's and
    // the start-up's set-up: both videos read, the home screen's pictures decoded.
    static void prepareLaunch();

    void presentAnimatedLaunchScreenOn(const std::shared_ptr<platform::ui::ViewController>& host);
    // The home screen has appeared and takes touches (called by it each time it appears).
    void homeScreenReady();
    // Once the overlay has lifted (or at home-ready when there is none), the editors' programs
    // start building on a queue of their own, so that the first editor of the run builds
    // none; started then, the work never delays the lift. Quitting cancels it.
    void startProgramWarmUp();
    bool isHomeScreenReady() const { return m_homeReady; }
    void presentAnimatedLaunchScreen(bool show);
    void playerReachEnd() override;
    void requestToStartFetchRemoteConfig();
    void actionAfterRemoteConfigFetch();
    void requestIDFA();
    void loadAds();

    // The five interstitial units in slot order (the last two are the same unit).
    static std::vector<std::string> interstitialAdUnitIDs();

    std::shared_ptr<VideoLaunchScreenVC> videoLaunchScreenVC;
    std::shared_ptr<platform::ui::ViewController> animLaunchScreenVC; // never set
    std::shared_ptr<platform::ui::ViewController> vcParent;
    bool boolRemoteConfigFetched = false;
    Services services = Services::makeDefault();

    // Whether the end of the first video has started the refresh (the once-only guard).
    bool hasStartedRemoteConfigFetch() const { return m_reachEndTaken; }

    // Back to the state of a new process (tests).
    void reset();

private:
    std::shared_ptr<platform::foundation::Timer> m_fallback;
    std::shared_ptr<platform::foundation::Timer> m_watchdog;
    bool m_reachEndTaken = false;
    bool m_homeReady = false;
    std::shared_ptr<platform::gl::GLProgramWarmUp> m_programWarmUp;
    platform::foundation::ObserverToken m_terminateObserver;
};

} // namespace tintora
