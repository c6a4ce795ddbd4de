/*
 * Checks what a launch does and in which order, using the call log that the harness keeps. The
 * start-up sequence is compared as an exact prefix of that log, while the preload steps are
 * filtered out of it, because other calls may lie between them. Further tests follow the two
 * launch counters across runs, the notification that ends the preload, the screens installed in
 * the window and the reports about installed apps. Whatever a launch reads, such as database
 * nodes, defaults or installed schemes, is prepared between creating the harness and launching.
 */
#include "app/AppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/services/SearchAdsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tintora {
namespace {

using platform::foundation::Dictionary;
using platform::ui::Application;
using testing::AppHarness;

// Compared entry by entry with the start of the log, so a recorded call that is added, dropped or
// moved within the start-up sequence has to be changed here too. The launch counter is read before
// it is written, and both come before the attribution request that depends on it.
const std::vector<std::string> kStartupSteps = {
    "CDDebugLog.setDebugModeOn",
    "AnalyticConfig.configFacebookWithApplication",
    "AnalyticConfig.configFirebase",
    "AnalyticConfig.configTwitter",
    "CrashReporter.start",
    "Database.setPersistenceEnabled",
    "AnalyticConfig.isTestBuild",
    "RemoteConfigManager.enableWithDevMode",
    "InstagramManager.registerListener",
    "DeviceDetector.hasNotch",
    "VRNInternetConnection.initialSettingForNotchDeive",
    "ShopInfoCenter.preload",
    "read TotalApplicationLaunched",
    "write TotalApplicationLaunched",
    "SearchAdsEvents.trackSearchAdAttributes",
    "MobileAds.start",
    "EventTracker.tagEvent(APP_LAUNCHED)",
    "Application.canOpenURL(fbapi://)",
    "Application.canOpenURL(instagram://app)",
    "InterstitialManager.setMaximumInterstitialLimit",
    "VRNMoreAppsDataFetcher.readDataFromFirebase",
    "ColorizationFirebase.getData",
    "AudioSession.setCategory(Ambient)",
};

// Only the relative order counts here, but a step that runs twice fails the comparison, since
// repeats are kept by the filter.
const std::vector<std::string> kPreloadSteps = {
    "ArtworkDataController.loadDataFromFirebase",
    "VRNFilterManager.sharedInstance",
    "DataDownloader.fetchModel",
    "LayoutManager.shared",
    "post(fetchCompleted)",
};

// Takes at most n entries. A log of 5 calls with n = 23 gives those 5, so a short log shows up as
// a plain mismatch and nothing is read past its end.
std::vector<std::string> firstCalls(const AppHarness& h, std::size_t n) {
    return {h.calls.begin(), h.calls.begin() + static_cast<long>(std::min(n, h.calls.size()))};
}

// Keeps the order and the repeats of the log and matches whole strings: calls a, x, b, a filtered
// by a, b give a, b, a.
std::vector<std::string> onlyThese(const std::vector<std::string>& calls,
                                   const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (std::find(names.begin(), names.end(), c) != names.end()) out.push_back(c);
    return out;
}

TEST(AppDelegateStartup, FirstLaunchRunsTheSequenceInOrderAndCountsTheLaunch) {
    AppHarness h;
    // Gives the preload a catalogue to find; the cases without one are tested further down.
    h.database().setNode("Shop/sections", Dictionary{{"a", Dictionary{{"order", 1}}}});
    h.launch();

    EXPECT_EQ(firstCalls(h, kStartupSteps.size()), kStartupSteps);
    EXPECT_EQ(onlyThese(h.calls, kPreloadSteps), kPreloadSteps);
    // Nothing of the preload completion runs inside the start-up sequence itself.
    auto preloadAt = std::find(h.calls.begin(), h.calls.end(), kPreloadSteps.front());
    // Needed before the subtraction: if the step were missing, the end position would be just as
    // far from the start as the log is long and could pass the next check.
    ASSERT_NE(preloadAt, h.calls.end());
    // Positions count from zero, so after the 23 start-up steps the first allowed position is 23.
    EXPECT_GE(preloadAt - h.calls.begin(), static_cast<long>(kStartupSteps.size()));

    auto& defaults = platform::foundation::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey("TotalApplicationLaunched"), 1);
    EXPECT_EQ(defaults.integerForKey("LAUNCH_NUMBER"), 1);
    EXPECT_EQ(platform::services::SearchAdsClient::sharedClient().requestCount(), 1);
    EXPECT_EQ(platform::media::AudioSession::sharedInstance().category(),
              platform::media::AudioSession::Category::Ambient);

    auto launched = h.eventsNamed("APP_LAUNCHED");
    ASSERT_EQ(launched.size(), 1u);
    // Compares the whole dictionary, so an extra attribute fails as well. The launch number is
    // sent as text, not as a number.
    EXPECT_EQ(launched[0].attributes, (Dictionary{{"SOURCE", "DIRECT"}, {"LAUNCH_NUMBER", "1"}}));

    // The event is on disk as well.
    auto file = platform::foundation::Sandbox::library() / "Analytics" / "events.jsonl";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The quotes are part of the search, so only the complete JSON string matches, not a longer
    // name that contains it.
    EXPECT_NE(text.str().find("\"APP_LAUNCHED\""), std::string::npos);
    EXPECT_NE(text.str().find("\"DIRECT\""), std::string::npos);
}

TEST(AppDelegateStartup, SecondLaunchCountsOnAndAsksForNoAttribution) {
    AppHarness h;
    h.launch();
    // The stored defaults carry over to the second run, while the calls, events and request count
    // read below are those of the second run alone.
    h.relaunch();

    EXPECT_EQ(platform::foundation::UserDefaults::standard().integerForKey("TotalApplicationLaunched"), 2);
    EXPECT_TRUE(h.callsStartingWith("SearchAdsEvents").empty());
    EXPECT_EQ(platform::services::SearchAdsClient::sharedClient().requestCount(), 0);
    auto launched = h.eventsNamed("APP_LAUNCHED");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].attributes.at("LAUNCH_NUMBER"), "2");
}

TEST(AppDelegateStartup, LaunchNumberFollowsItsOwnCounter) {
    AppHarness h;
    // The two counters are independent: one may have been reset.
    platform::foundation::UserDefaults::standard().setInteger("TotalApplicationLaunched", 7);
    h.launch();
    EXPECT_TRUE(h.callsStartingWith("SearchAdsEvents").empty());
    EXPECT_EQ(h.eventsNamed("APP_LAUNCHED").at(0).attributes.at("LAUNCH_NUMBER"), "1");
}

TEST(AppDelegateStartup, FetchCompletedIsPostedAfterThePreloadStepsWhenTheCatalogueIsMissingOrUnreachable) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "database offline" : "no catalogue node");
        AppHarness h;
        // Set before the launch, because the preload queries the database during it.
        h.database().setFailing(offline);
        int posted = 0;
        // Registered ahead of the launch so that a notification posted while launching is counted
        // too.
        auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
            AppDelegate::kFetchCompletedNotification, nullptr,
            [&](const platform::foundation::Notification& n) {
                EXPECT_TRUE(n.userInfo.empty());
                ++posted;
            });
        h.launch();
        h.advance(1);
        // Exactly one: listeners must hear that the fetch is over even when it brought nothing,
        // and must not hear it twice.
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(onlyThese(h.calls, kPreloadSteps), kPreloadSteps);
    }
}

TEST(AppDelegateStartup, RootIsANavigationStackWithTheHomeScreenOverTheFirstScene) {
    AppHarness h;
    h.launch();
    auto nav = std::dynamic_pointer_cast<platform::ui::NavigationController>(h.window().rootViewController());
    ASSERT_NE(nav, nullptr);
    // Guards the two indexed reads that follow.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers()[0]->className(), "InitialViewController");
    EXPECT_EQ(nav->viewControllers()[1]->className(), "AllProjectViewController");
    h.advance(1);
    auto label = h.window().viewWithIdentifier("appNameLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->displayedText(), "NewTintora");
}

TEST(AppDelegateStartup, InstalledSocialAppsAreReported) {
    AppHarness h;
    // The launch probes the fbapi and instagram schemes. Only the second is registered here, so
    // only its event may appear.
    Application::shared().registerInstalledScheme("instagram");
    h.launch();
    EXPECT_TRUE(h.eventsNamed("FACEBOOK_INSTALLED").empty());
    EXPECT_EQ(h.eventsNamed("INSTAGRAM_INSTALLED").size(), 1u);
}

} // namespace
} // namespace tintora
