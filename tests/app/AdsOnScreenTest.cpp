// Full-screen ads in the running app: the presenter installed at start-up shows them over
// the key window's top screen, and an app-open ad that falls due while the launch video
// plays waits for the video to lift.

#include "app/LaunchSequenceManager.h"
#include "app/VideoLaunchScreenVC.h"
#include "engagement/InterstitialManager.h"
#include "engagement/InterstitialNotifications.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/MobileAds.h"
#include "platform/services/screens/AdScreenViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tintora {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;
using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;
using testing::AppHarness;

// Follows the chain of presented screens from the root to its end; gives null when the window has
// no root.
std::shared_ptr<ui::ViewController> topScreen(ui::Window& window) {
    auto top = window.rootViewController();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

// The overlay counts as up only while it has a parent controller, so one that is still referenced
// after its removal counts as lifted.
bool launchVideoUp() {
    const auto& overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    return overlay && overlay->parentViewController();
}

// Runs the launch until the video has lifted (in small steps, as the player needs), noting
// whether a full-screen ad was ever on screen together with the video.
void playLaunch(AppHarness& h, bool* adOverVideo = nullptr) {
    // At most 600 steps of 0.05, so 30 on the harness's clock. The first 10 steps run whether or
    // not the video is up.
    for (int i = 0; i < 600 && (launchVideoUp() || i < 10); ++i) {
        h.advance(0.05);
        // Only ever set to true, so one overlap in any step sticks; the caller must start it at
        // false.
        if (adOverVideo && launchVideoUp() && svc::MobileAds::shared().presentedAd()) *adOverVideo = true;
    }
    // Leaves time for what follows the lift, such as an ad that was waiting for it, before the
    // tests look at the screen.
    h.advance(0.5);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_FALSE(launchVideoUp()) << "the launch video never lifted";
}

// The launch's notifications and the app-open ad's callbacks, in the order they happen.
struct LaunchRecorder {
    // Notifications and log lines share this one list, which is what makes their order relative to
    // each other testable.
    std::vector<std::string> seen;
    std::vector<ObserverToken> tokens;
    // The handlers capture `this`, so a recorder has to stay where it was built and must not be
    // copied or moved.
    LaunchRecorder() {
        for (const char* name : {LaunchSequenceManager::kNotificationForLaunchScreenDismissed,
                                 LaunchSequenceManager::kNotificationForRemovedChildVCFromParentVC})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, nullptr,
                [this](const platform::foundation::Notification& n) { seen.push_back(n.name); }));
        platform::foundation::log::setSink([this](platform::foundation::log::Level, const std::string& line) {
            // `rfind` at position 0 is a starts-with test: only lines that begin with "ad" and
            // name FullScreenContent are kept.
            if (line.rfind("ad", 0) == 0 && line.find("FullScreenContent") != std::string::npos)
                seen.push_back(line);
        });
    }
    // Takes the sink out again, as it would otherwise write into a destroyed recorder in later
    // tests.
    ~LaunchRecorder() { platform::foundation::log::setSink({}); }
};

// Both cases go through the same launch and differ in one thing: whether a second activation
// happens while the video plays. That activation makes the ad due, and the expected sequence grows
// by the ad's two callbacks.
TEST(AdsAtLaunch, AnAppOpenAdDueDuringTheVideoComesAfterItThenHome) {
    struct Case {
        const char* what;
        bool backDuringVideo; // the app left and came back while the first video played
        std::vector<std::string> sequence;
    } cases[] = {
        {"back during the video",
         true,
         {LaunchSequenceManager::kNotificationForLaunchScreenDismissed,
          LaunchSequenceManager::kNotificationForRemovedChildVCFromParentVC, "adWillPresentFullScreenContent",
          "adDidDismissFullScreenContent"}},
        // The first activation of a cold start only loads the ad.
        {"cold start only",
         false,
         {LaunchSequenceManager::kNotificationForLaunchScreenDismissed,
          LaunchSequenceManager::kNotificationForRemovedChildVCFromParentVC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        // Built before the launch so that no early event is missed, and after the harness so that
        // it is destroyed first.
        LaunchRecorder recorder;
        auto delegate = h.launch();
        ASSERT_TRUE(launchVideoUp());
        ASSERT_NE(delegate->appOpenAd, nullptr) << "the first activation loads the ad";
        EXPECT_EQ(svc::MobileAds::shared().presentedAd(), nullptr);

        if (c.backDuringVideo) {
            auto& app = ui::Application::shared();
            // Leaving and coming back is the second activation, the one at which the loaded ad
            // would be shown.
            app.enterBackground();
            app.becomeActive();
            h.settle();
            EXPECT_EQ(svc::MobileAds::shared().presentedAd(), nullptr) << "nothing covers the video";
            EXPECT_TRUE(launchVideoUp());
        }
        bool adOverVideo = false;
        // The ad has to wait through all of this; the flag would catch it appearing in any step
        // with the video still up.
        playLaunch(h, &adOverVideo);
        EXPECT_FALSE(adOverVideo);

        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
        ASSERT_TRUE(nav);
        ASSERT_TRUE(nav->topViewController());
        EXPECT_EQ(nav->topViewController()->className(), "AllProjectViewController");
        // The cast gives null when the top screen is no ad, so one line checks both presence in
        // the first case and absence in the second.
        auto ad = std::dynamic_pointer_cast<svc::AdScreenViewController>(topScreen(h.window()));
        EXPECT_EQ(ad != nullptr, c.backDuringVideo);
        if (ad) {
            EXPECT_EQ(ad->presentingViewController(), nav.get()) << "over the key window's top screen";
            EXPECT_EQ(svc::MobileAds::shared().presentedAd(), delegate->appOpenAd);
            ad->btnClosePressed();
            h.advance(1);
            EXPECT_EQ(topScreen(h.window()), nav) << "home after the ad";
        }
        // Comparing the whole list makes an extra, missing or misplaced event fail, for instance
        // an ad presented before the video was removed.
        EXPECT_EQ(recorder.seen, c.sequence);
    }
}

// The window losing and regaining focus while the app-open ad shows neither presents another ad
// over it nor lets the one on screen go: its close still takes the user home, and the next ad
// loads only then.
TEST(AdsOnScreen, AnAppOpenAdOnScreenOutlastsFocusChangesAndStillCloses) {
    AppHarness h;
    LaunchRecorder recorder;
    auto delegate = h.launch();
    playLaunch(h);
    auto& app = ui::Application::shared();
    // Only focus is lost and regained here, without going to the background; each regain counts as
    // another activation.
    auto refocus = [&] {
        app.resignActive();
        h.settle();
        app.becomeActive();
        h.advance(1);
    };
    // The launch's own activation merely loaded the ad, so it takes this further one to put it on
    // screen.
    refocus();
    auto shown = std::dynamic_pointer_cast<svc::AdScreenViewController>(topScreen(h.window()));
    ASSERT_TRUE(shown) << "the next activation shows the loaded ad";
    // Held weakly, as the screen holds it: the app must keep it.
    const std::weak_ptr<svc::FullScreenPresentingAd> ad = svc::MobileAds::shared().presentedAd();
    // Two more activations with the ad up: each is a chance to wrongly present again or to replace
    // the ad held by the delegate.
    refocus();
    refocus();
    // Identity is compared, not type: a second ad screen laid over the first would be a different
    // object and fail.
    EXPECT_EQ(topScreen(h.window()), shown);
    EXPECT_EQ(svc::MobileAds::shared().presentedAd(), ad.lock());
    EXPECT_EQ(delegate->appOpenAd, ad.lock());
    shown->btnClosePressed();
    h.advance(1);
    // The root being the top screen again shows that nothing was left stacked beneath the closed
    // ad.
    EXPECT_EQ(topScreen(h.window()), h.window().rootViewController()) << "home after the ad";
    EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(),
                         "adDidFailToPresentFullScreenContentWithError"),
              0);
}

// Shows the same interstitial from two starting points; what changes is which screen must turn out
// to be its presenter.
TEST(AdsOnScreen, AnInterstitialShowsOverTheKeyWindowsTopScreenThroughTheInstalledPresenter) {
    struct Case {
        const char* what;
        bool sheetOnTop; // a screen presented over the navigation stack
    } cases[] = {{"over the navigation stack", false}, {"over a presented sheet", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        h.launch();
        playLaunch(h);
        // A cold start must leave no app-open ad behind, or it would be the top screen and distort
        // the checks below.
        ASSERT_EQ(svc::MobileAds::shared().presentedAd(), nullptr);
        auto top = topScreen(h.window());
        if (c.sheetOnTop) {
            auto sheet = ui::ViewController::create();
            top->presentViewController(sheet, false);
            h.settle();
            // From here on `top` is the sheet, so it is expected both to present the ad and to be
            // on top again after the close.
            top = sheet;
        }

        std::vector<std::string> notices;
        // Declared after `notices`, which the observers write to by reference, so the tokens are
        // destroyed before it.
        std::vector<ObserverToken> tokens;
        for (const char* name :
             {InterstitialNotifications::kWillPresent, InterstitialNotifications::kWillDismiss,
              InterstitialNotifications::kDidDismiss})
            tokens.push_back(InterstitialNotifications::observe(
                name,
                [&notices](const platform::foundation::Notification& n) { notices.push_back(n.name); }));
        auto& manager = InterstitialManager::sharedInstance();
        // The third unit in the launch's list; the test relies on that list having at least three
        // entries.
        const std::string unit = LaunchSequenceManager::interstitialAdUnitIDs()[2];
        ASSERT_TRUE(manager.isInterstitialAvailableOfID(unit)) << "preloaded at the end of the launch";
        // Collecting the answers in a list, not a flag, also exposes a callback that runs twice.
        std::vector<bool> answers;
        manager.showPreloadedInterstitialForAdUnitID(unit, [&answers](bool ok) { answers.push_back(ok); });

        // The ad screen must be up as soon as the call returns, before the harness's clock moves.
        auto ad = std::dynamic_pointer_cast<svc::AdScreenViewController>(topScreen(h.window()));
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->presentingViewController(), top.get());
        EXPECT_EQ(ad->view()->window(), &h.window());
        EXPECT_TRUE(manager.isInterstitialShowing());
        // The answer is only checked after this wait, so the test doesn't require it to arrive at
        // once.
        h.advance(0.5);
        EXPECT_EQ(answers, std::vector<bool>{true});

        ad->btnClosePressed();
        h.settle();
        EXPECT_FALSE(manager.isInterstitialShowing());
        // Closing must remove the ad alone: in the second case the sheet beneath it has to
        // survive.
        EXPECT_EQ(topScreen(h.window()), top);
        // Checks the order too: will-dismiss has to precede did-dismiss, and each notice comes
        // exactly once.
        EXPECT_EQ(notices, (std::vector<std::string>{InterstitialNotifications::kWillPresent,
                                                     InterstitialNotifications::kWillDismiss,
                                                     InterstitialNotifications::kDidDismiss}));
    }
}

} // namespace
} // namespace tintora
