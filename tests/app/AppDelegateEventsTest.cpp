/*
 * Runs the application delegate through launches, URL deliveries, background sessions and
 * activations, and checks what it reports and starts. Each scenario builds its own AppHarness and
 * launches through it, then acts on the shared Application, as the system would. Results are read
 * from the events and the call log that the harness records, and from the state of the shared
 * services. Fills and prompt answers have to be set before the launch, because the launch itself
 * already activates the app and loads an ad.
 */
#include "app/AppDelegate.h"
#include "app/LaunchSequenceManager.h"
#include "app/VRNDeeplink.h"
#include "app/VideoLaunchScreenVC.h"
#include "platform/services/MobileAds.h"
#include "platform/services/SocialKit.h"
#include "platform/services/TrackingManager.h"
#include "platform/ui/Application.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using platform::foundation::Dictionary;
using platform::services::MobileAds;
using platform::ui::Application;
using testing::AppHarness;

// One row of the launch source table: a label for failure traces, the options passed to the
// launch, and the SOURCE text expected in the event.
struct SourceCase {
    const char* what;
    Dictionary options;
    std::string sent;
};

TEST(AppDelegateLaunchSource, TableKeysWinInTableOrderOthersSendTheirOwnName) {
    // A key outside the table is sent as its own name in upper case, but only when no table key is
    // present. In the last row AAAUnknownKey would sort first, yet LOCATION EVENT is sent.
    const std::vector<SourceCase> cases = {
        {"no options", {}, "DIRECT"},
        {"URL", {{Application::LaunchOptionsURLKey, "newtintora://home"}}, "PROTOCOL HANDLER"},
        {"another app", {{Application::LaunchOptionsSourceApplicationKey, "x"}}, "ANOTHER APP"},
        {"remote notification",
         {{Application::LaunchOptionsRemoteNotificationKey, Dictionary{}}},
         "PUSH NOTIFICATION"},
        {"newsstand", {{Application::LaunchOptionsNewsstandDownloadsKey, 1}}, "NEWSSTAND"},
        // Both keys come with a URL launch; the source application sorts first, the table wins.
        {"URL and source app",
         {{Application::LaunchOptionsURLKey, "newtintora://home"},
          {Application::LaunchOptionsSourceApplicationKey, "com.other"}},
         "PROTOCOL HANDLER"},
        {"unknown key",
         {{"UIApplicationLaunchOptionsShortcutItemKey", 1}},
         "UIAPPLICATIONLAUNCHOPTIONSSHORTCUTITEMKEY"},
        {"unknown and table key",
         {{"AAAUnknownKey", 1}, {Application::LaunchOptionsLocationKey, true}},
         "LOCATION EVENT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each row keeps the count below at one launch event per row.
        AppHarness h;
        h.launch(c.options);
        auto launched = h.eventsNamed("APP_LAUNCHED");
        // Stops the test here if no event came, since the next line indexes the first one.
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].attributes.at("SOURCE"), c.sent);
    }
}

TEST(AppDelegateOpenURL, SocialKitFirstThenTheDeepLinkRouterAlwaysYes) {
    AppHarness h;
    h.launch();
    auto& kit = platform::services::SocialKit::sharedInstance();
    // Built from the kit's own scheme so that the kit claims the link. The assertion after it
    // rules out an empty scheme, which would leave a link that proves nothing.
    std::string kitURL = kit.callbackScheme() + "://callback?x=1";
    ASSERT_FALSE(kit.callbackScheme().empty());

    EXPECT_TRUE(Application::shared().deliverOpenURL(kitURL));
    // A link claimed by the kit must not reach the router as well, or it would be handled twice.
    EXPECT_TRUE(VRNDeeplink::sharedVRNDeeplink().requestedURLs().empty());

    EXPECT_TRUE(Application::shared().deliverOpenURL("newtintora://tool?type=collage"));
    EXPECT_EQ(VRNDeeplink::sharedVRNDeeplink().requestedURLs(),
              std::vector<std::string>{"newtintora://tool?type=collage"});
    // A link nobody knows is still answered yes.
    EXPECT_TRUE(Application::shared().deliverOpenURL("other://x"));
}

TEST(AppDelegateBackgroundSession, HandsTheSessionToTheContentCentre) {
    AppHarness h;
    h.launch();
    bool handled = false;
    Application::shared().handleEventsForBackgroundURLSession("NewTintora-Content-Queue",
                                                              [&] { handled = true; });
    // The completion may be called from queued work, so the queue is drained before the flag is
    // read.
    h.settle();
    EXPECT_TRUE(handled);
    EXPECT_EQ(h.callsStartingWith("ShopInfoCenter.handleEvents").size(), 1u);
}

TEST(AppDelegateAppOpenAd, LoadsAtTheFirstActivationShowsAtTheNextAndReloadsAfterDismissal) {
    AppHarness h;
    auto delegate = h.launch(); // launching makes the app active once
    EXPECT_EQ(h.callsStartingWith("TrackingManager").size(), 1u);
    EXPECT_EQ(h.callsStartingWith("AppOpenAd.load").size(), 1u);
    ASSERT_NE(delegate->appOpenAd, nullptr);
    // The first activation only loads: the ad is held by the delegate and nothing is on screen
    // yet.
    EXPECT_FALSE(delegate->appOpenAd->isPresented());
    EXPECT_EQ(MobileAds::shared().presentedAd(), nullptr);

    // Once the launch video has lifted (an ad due before waits for it).
    const auto& overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    // Waits at most 600 steps of 0.05, which is 30 seconds of harness time, and stops early once
    // the overlay has left its parent. The overlay is bound by reference, so clearing the
    // manager's field ends the loop too.
    for (int i = 0; i < 600 && overlay && overlay->parentViewController(); ++i)
        h.advance(0.05);
    auto& app = Application::shared();
    app.enterBackground();
    app.becomeActive();
    h.settle();
    // Kept aside because the delegate's field holds another ad after the dismissal, and the two
    // are compared below.
    auto shown = delegate->appOpenAd;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isPresented());
    // Still one load: the ad shown is the one fetched at launch, and showing it fetches no other.
    EXPECT_EQ(h.callsStartingWith("AppOpenAd.load").size(), 1u);

    shown->dismiss();
    h.settle();
    EXPECT_EQ(h.callsStartingWith("AppOpenAd.load").size(), 2u);
    ASSERT_NE(delegate->appOpenAd, nullptr);
    EXPECT_NE(delegate->appOpenAd, shown);
    EXPECT_FALSE(delegate->appOpenAd->isPresented());
}

TEST(AppDelegateAppOpenAd, AFailedLoadLeavesNoAdAndTheNextActivationLoadsAgain) {
    AppHarness h;
    // Set before the launch, whose activation makes the first load attempt.
    MobileAds::shared().setDefaultFill(platform::services::AdFill::noFill());
    auto delegate = h.launch();
    EXPECT_EQ(delegate->appOpenAd, nullptr);

    MobileAds::shared().setDefaultFill(platform::services::AdFill::fill());
    // Losing and regaining the active state is enough for a new attempt; the app need not go to
    // the background.
    Application::shared().resignActive();
    Application::shared().becomeActive();
    h.settle();
    // The failed attempt at launch counts as the first load, the retry as the second.
    EXPECT_EQ(h.callsStartingWith("AppOpenAd.load").size(), 2u);
    ASSERT_NE(delegate->appOpenAd, nullptr);
    EXPECT_FALSE(delegate->appOpenAd->isPresented());
}

TEST(AppDelegateAppOpenAd, DeniedTrackingStillLeadsToTheAd) {
    AppHarness h;
    // The launch asks for tracking permission, so the answer has to be in place beforehand.
    platform::services::TrackingManager::setPromptAnswer(
        platform::services::TrackingAuthorizationStatus::Denied);
    auto delegate = h.launch();
    EXPECT_NE(delegate->appOpenAd, nullptr);
}

} // namespace
} // namespace tintora
