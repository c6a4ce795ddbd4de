/*
 * Checks which analytics events leave the app and how values from the remote configuration steer
 * it. Events are read back through the harness, after settling or advancing the clock where a
 * request has to be answered first. The remote configuration tests share a fixture that points the
 * shared manager at a client of their own. Defaults or a fetched answer go into that client, the
 * manager's switches read them, and a report event repeats them.
 */
#include "engagement/AnalyticConfig.h"
#include "engagement/EventTracker.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "engagement/SearchAdsEvents.h"
#include "platform/foundation/Log.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SearchAdsClient.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using platform::foundation::Dictionary;
using platform::services::RemoteConfig;
using testing::AppHarness;

// The first two events are sent before simulator mode is switched on and the last two after it, so
// only two may arrive.
TEST(EventTracker, SendsToTheSinkUnlessInSimulatorMode) {
    AppHarness h;
    std::vector<std::string> lines;
    // The sink writes into a local vector. It is removed again before the first ASSERT, which
    // could leave the test early with the sink still pointing at that vector.
    platform::foundation::log::setSink([&](auto, const std::string& line) { lines.push_back(line); });
    EventTracker::tagEvent("TUTORIAL_CLICKED");
    EventTracker::tagEvent("SAVE_CLICKED", {{"TYPE", "EDIT"}, {"PLACEMENT", "TOP_BAR"}});
    AnalyticConfig::setSimulatorMode(true);
    EventTracker::tagEvent("NEVER_SENT");
    EventTracker::tagEventAttributesCustomerValueIncrease("NEVER", {}, 1.5);
    platform::foundation::log::setSink({});

    auto events = h.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "TUTORIAL_CLICKED");
    EXPECT_EQ(events[1].attributes, (Dictionary{{"TYPE", "EDIT"}, {"PLACEMENT", "TOP_BAR"}}));
    // Shows that the sink was really listening; otherwise the zero count below would prove
    // nothing. The search text NEVER matches the names of both suppressed events.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("NEVER") != std::string::npos; }),
              0);
}

// The mode depends on the last part of the receipt URL: sandboxReceipt means TestFlight, receipt
// does not. configFirebase is called after each change, because the options file is chosen during
// that call.
TEST(AnalyticConfig, TestFlightModeFollowsTheReceiptName) {
    AppHarness h;
    EXPECT_FALSE(AnalyticConfig::isTestFlightMode());
    AnalyticConfig::setAppStoreReceiptURL("file:///app/StoreKit/sandboxReceipt");
    EXPECT_TRUE(AnalyticConfig::isTestFlightMode());
    AnalyticConfig::configFirebase();
    EXPECT_EQ(AnalyticConfig::configuredOptionsFile(), "GoogleService-Info-Dev");
    AnalyticConfig::setAppStoreReceiptURL("file:///app/StoreKit/receipt");
    AnalyticConfig::configFirebase();
    EXPECT_EQ(AnalyticConfig::configuredOptionsFile(), "GoogleService-Info-Prod");
}

// What counts is that the iad-attribution field is there, not its value, so "false" is still
// reported. A campaign id alone is not enough. The event carries the inner dictionary's keys with
// dashes turned into underscores, as in iad-campaign-id to iad_campaign_id.
TEST(SearchAdsEvents, ReportsAttributionOnlyWhenTheAnswerCarriesIt) {
    struct Case {
        const char* what;
        Dictionary details;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"attributed, even as false",
         {{"Version3.1", Dictionary{{"iad-attribution", "false"}, {"iad-campaign-id", "1234"}}}},
         true},
        {"no attribution field", {{"Version3.1", Dictionary{{"iad-campaign-id", "1234"}}}}, false},
        {"first value not a dictionary", {{"Version3.1", "x"}}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        platform::services::SearchAdsClient::sharedClient().setAnswer(c.details);
        SearchAdsEvents::sharedInstance().trackSearchAdAttributes();
        h.settle();
        auto sent = h.eventsNamed("SEARCH_ADS_NEW");
        // An ASSERT, because the check below reads sent[0].
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].attributes,
                      (Dictionary{{"iad_attribution", "false"}, {"iad_campaign_id", "1234"}}));
        }
    }
}

// Covers two ways to send nothing: the request is not available and never made, or it is made and
// answered with an error. Switching the request back on also restores the shared client.
TEST(SearchAdsEvents, AnUnavailableRequestSendsNothing) {
    AppHarness h;
    platform::services::SearchAdsClient::sharedClient().setRespondsToRequest(false);
    SearchAdsEvents::sharedInstance().trackSearchAdAttributes();
    h.settle();
    EXPECT_EQ(platform::services::SearchAdsClient::sharedClient().requestCount(), 0);
    platform::services::SearchAdsClient::sharedClient().setRespondsToRequest(true);
    SearchAdsEvents::sharedInstance().trackSearchAdAttributes(); // the default answer is an error
    h.settle();
    EXPECT_TRUE(h.eventsNamed("SEARCH_ADS_NEW").empty());
}

// The harness is declared first, so it is built before the client and destroyed after it.
class RemoteConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = RemoteConfig::create();
        manager.useClient(client.get());
        manager.enableWithDevMode(true);
    }
    // The manager only has a plain pointer to the client. It is detached here, before the
    // fixture's members are destroyed.
    void TearDown() override { manager.useClient(nullptr); }

    AppHarness h;
    std::shared_ptr<RemoteConfig> client;
    RemoteConfigManager& manager = RemoteConfigManager::sharedInstance();
};

TEST_F(RemoteConfigManagerTest, EnablingSetsTheFetchIntervalToZero) {
    EXPECT_EQ(manager.expirationDuration, 0);
    EXPECT_EQ(client->configSettings().minimumFetchInterval, 0);
    EXPECT_TRUE(client->configSettings().developmentMode);

    // Even over an hour-long interval chosen before, every refresh asks the service again
    // and shows its newest answer at once.
    auto settings = client->configSettings();
    // A one-hour interval would let the second refresh reuse the first answer. Enabling again has
    // to bring it back to zero.
    settings.minimumFetchInterval = 3600;
    client->setConfigSettings(settings);
    manager.enableWithDevMode(false);
    int asked = 0;
    int banner = 1;
    // The fetcher reads banner by reference, so changing the variable between refreshes changes
    // what the service answers next.
    client->setFetcher([&](std::function<void(platform::services::RemoteConfigFetchResult)> done) {
        ++asked;
        platform::services::RemoteConfigFetchResult result;
        result.ok = true;
        result.values = {{"admob_banner_ad_editing_screen_active", banner}};
        done(result);
    });
    std::vector<bool> refreshed;
    manager.refreshConfig([&](bool ok) { refreshed.push_back(ok); });
    h.settle();
    EXPECT_TRUE(manager.bannerAdsOnEditingScreen());
    banner = 0;
    manager.refreshConfig([&](bool ok) { refreshed.push_back(ok); });
    h.settle();
    EXPECT_EQ(asked, 2) << "the first answer is not reused";
    EXPECT_EQ(refreshed, (std::vector<bool>{true, true}));
    EXPECT_FALSE(manager.bannerAdsOnEditingScreen());
}

// The number 1 and the text "1" both switch a placement on; 2 and "yes" do not. Placement 0 reads
// the edit-to-menu key and 1 the share-to-menu key, while 3 and -1 are outside the known
// placements and stay off.
TEST_F(RemoteConfigManagerTest, SwitchesAreOnOnlyForExactlyOne) {
    client->setDefaults({{"admob_banner_ad_editing_screen_active", 1},
                         {"admob_banner_ad_collage_screen_active", 2},
                         {"admob_fullscreen_edit_to_menu", "1"},
                         {"admob_fullscreen_share_to_menu", "yes"},
                         {"admob_fullscreen_project_started", 1},
                         {"ad_native_home_promotion", 1},
                         {"admob_full_screen_crop_done", 7}});
    EXPECT_TRUE(manager.bannerAdsOnEditingScreen());
    EXPECT_FALSE(manager.bannerAdsShowsOnCollageScreen());
    EXPECT_TRUE(manager.shouldShowFullScreenAdForPlacement(0));
    EXPECT_FALSE(manager.shouldShowFullScreenAdForPlacement(1));
    EXPECT_TRUE(manager.shouldShowFullScreenAdForPlacement(2));
    EXPECT_FALSE(manager.shouldShowFullScreenAdForPlacement(3));
    EXPECT_FALSE(manager.shouldShowFullScreenAdForPlacement(-1));
    EXPECT_EQ(manager.getNativeAdTypeForPlacement(0), 1);
    EXPECT_EQ(manager.getNativeAdTypeForPlacement(1), 0);
    EXPECT_EQ(manager.getNativeAdTypeForPlacement(2), 0);
    // Values such as 0, 7 and 9 pass through unchanged, while 12 and -3 fall outside the accepted
    // range and become 1.
    for (auto [value, expected] :
         std::vector<std::pair<int, long>>{{7, 7}, {12, 1}, {-3, 1}, {0, 0}, {9, 9}}) {
        client->setDefaults({{"admob_full_screen_crop_done", value}});
        EXPECT_EQ(manager.eventAfterCropDone(), expected) << value;
    }
}

TEST_F(RemoteConfigManagerTest, ReportNamesAreCutAt39WhenLongerThan40) {
    std::string key37(37, 'k'); // "RC_" + 37 = 40 characters: sent whole
    std::string key38(38, 'm'); // 41 characters: cut to 39
    EXPECT_EQ(RemoteConfigManager::eventNameForKey(key37), "RC_" + key37);
    // The cut goes to 39 characters, not to the 40 that are still allowed: a 41-character name
    // loses two.
    EXPECT_EQ(RemoteConfigManager::eventNameForKey(key38), ("RC_" + key38).substr(0, 39));

    client->setDefaults({{key37, 1}, {key38, "on"}});
    // Sends one event for each key and then a summary: 2 + 1 = 3. The summary keeps the full key
    // names, even the one cut in its own event, and gives numbers as text.
    manager.tagEvent();
    auto events = h.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "RC_" + key37);
    EXPECT_EQ(events[0].attributes, (Dictionary{{"Value", "1"}}));
    EXPECT_EQ(events[1].name.size(), 39u);
    EXPECT_EQ(events[2].name, "REMOTE_CONFIG");
    EXPECT_EQ(events[2].attributes, (Dictionary{{key37, "1"}, {key38, "on"}}));
}

// A failed refresh still calls back and still reports, with the default value 0 in place of a
// fetched one.
TEST_F(RemoteConfigManagerTest, RefreshCallsBackExactlyOnceThenReports) {
    struct Case {
        const char* what;
        platform::services::RemoteConfigFetcher fetcher;
        bool success;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"success", RemoteConfig::answering({{"admob_fullscreen_edit_to_menu", 1}}), true, "1"},
        {"failure", RemoteConfig::failing("offline"), false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.advance(0); // clear earlier events
        platform::services::AnalyticsSink::shared().clear();
        // Drops what the previous case activated. Without this the fetched 1 of the success case
        // would still be there when the failure case expects 0.
        client->reset();
        client->setDefaults({{"admob_fullscreen_edit_to_menu", 0}});
        client->setFetcher(c.fetcher);
        int calls = 0;
        // Starts as the opposite of the expected answer, so a callback that never came could not
        // pass for the right one.
        bool result = !c.success;
        manager.refreshConfig([&](bool ok) {
            ++calls;
            result = ok;
        });
        h.advance(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.success);
        EXPECT_EQ(manager.shouldShowFullScreenAdForPlacement(0), c.success);
        auto report = h.eventsNamed("REMOTE_CONFIG");
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].attributes.at("admob_fullscreen_edit_to_menu"), c.value);
    }
    // Without a completion the refresh still activates and reports.
    platform::services::AnalyticsSink::shared().clear();
    // The failure case left the value at 0, so the switch can only be on below if this refresh
    // activated its answer.
    client->setFetcher(RemoteConfig::answering({{"admob_fullscreen_edit_to_menu", 1}}));
    manager.refreshConfig();
    h.advance(1);
    EXPECT_TRUE(manager.shouldShowFullScreenAdForPlacement(0));
    EXPECT_EQ(h.eventsNamed("REMOTE_CONFIG").size(), 1u);
}

// A unit listed twice is not merged: unit-b has its own ad in slot 1 and in slot 2. Asking for a
// slot past the list gives null.
TEST(InterstitialManager, KeepsTheLimitAndLoadsEachUnitIntoItsSlot) {
    AppHarness h;
    auto& manager = InterstitialManager::sharedInstance();
    manager.setMaximumInterstitialLimit(2);
    EXPECT_EQ(manager.maximumInterstitialLimit(), 2);
    manager.preloadInterstitialAds({"unit-a", "unit-b", "unit-b"});
    h.settle();
    EXPECT_EQ(manager.arrIntersitialIDs.size(), 3u);
    for (std::size_t slot = 0; slot < 3; ++slot)
        ASSERT_NE(manager.adAtSlot(slot), nullptr) << slot;
    EXPECT_EQ(manager.adAtSlot(2)->adUnitID(), "unit-b");
    EXPECT_EQ(manager.adAtSlot(3), nullptr);
}

} // namespace
} // namespace tintora
