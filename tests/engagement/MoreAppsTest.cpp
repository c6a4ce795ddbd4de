// The maker's apps: records and how they open, the database list, the packaged list, the
// store lookup against a local server, and the lists' cells and layout.

#include "engagement/MoreAppsTableViewCell.h"
#include "engagement/MoreAppsViewController.h"
#include "engagement/StoreAppsLookup.h"
#include "engagement/VRNAppInfo.h"
#include "engagement/VRNMoreAppFooterView.h"
#include "engagement/VRNMoreAppItem.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "engagement/VRNMoreAppsDataManager.h"
#include "engagement/VRNMoreAppsVCCV.h"
#include "engagement/VRNMoreAppsVCCVCell.h"
#include "engagement/VRNSelProjMoreApps.h"
#include "engagement/VornikMoreAppsViewController.h"
#include "platform/foundation/WallClock.h"
#include "platform/net/Reachability.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Database.h"
#include "platform/services/StoreLookup.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/screens/StoreProductSheetViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PreferredFont.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/AppHarness.h"
#include "tests/support/LocalServer.h"
#include "vrnkit/VRNInternetConnection.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tintora {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using testing::AppHarness;

// Builds one record with the keys that VRNAppInfo::initWithDict reads. The icon name follows the
// id, so id "11" gives "icon11", and the provider token is fixed at 777, which is why the links
// and sheets below expect 777. With the default empty scheme the app can't count as installed, so
// opening it takes the store route.
Dictionary appRecord(const std::string& id, const std::string& name, const std::string& scheme = "") {
    return {{"strIconName", Value("icon" + id)},
            {"strAppId", Value(id)},
            {"strAppName", Value(name)},
            {"strScheme", Value(scheme)},
            {"strRating", Value("4.5")},
            {"strDesc", Value("d")},
            {"strPT", Value("777")}};
}

// A key window with a plain screen, and the connection monitor's answer under the test's control.
struct MoreAppsScreen {
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    // Held through a shared pointer because the probe keeps its own copy of it, and atomic so that
    // a test can flip it whichever thread the probe is called from.
    std::shared_ptr<std::atomic<bool>> online = std::make_shared<std::atomic<bool>>(true);
    // Installs a probe that ignores the host it is asked about and answers with the flag. It
    // captures a copy of the pointer, not this, so the probe doesn't depend on the address or
    // lifetime of this object. A test that needs to be offline stores false after constructing the
    // screen.
    MoreAppsScreen() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto flag = online;
        platform::net::Reachability::setDefaultProbe([flag](const std::string&) { return flag->load(); });
    }
    // The probe is process-wide, so an empty one is put back; otherwise the next test would
    // inherit this test's flag. The tests declare the screen after the harness, so this runs
    // before the harness is torn down.
    ~MoreAppsScreen() { platform::net::Reachability::setDefaultProbe({}); }
};

// The token is "TN", an encoded space and the placement with its own spaces encoded: "Share
// Screen" becomes "TN%20Share%20Screen". Link and sheet must carry the same token, or one
// placement would be counted under two names.
TEST(VRNAppInfo, CampaignTokensNameThePlacementInTheLinkAndTheSheet) {
    AppHarness h;
    auto info = VRNAppInfo::initWithDict(appRecord("1000000002", "Photo Blend Studio"));
    for (auto [placement, token] :
         std::vector<std::pair<std::string, std::string>>{{"Share Screen", "TN%20Share%20Screen"},
                                                          {"Menu", "TN%20Menu"},
                                                          {"More Apps", "TN%20More%20Apps"},
                                                          {"Shop", "TN%20Shop"}}) {
        SCOPED_TRACE(placement);
        EXPECT_EQ(VRNAppInfo::getCampaignTokenForPlacement(placement), token);
        // The base address is read from the settings instead of being written out, so the expected
        // link follows the configuration the app itself uses.
        const std::string base = svc::BuildSettings::shared().string(svc::BuildSettings::kStoreWebBaseURL);
        EXPECT_EQ(info->getAppStoreUrlWithPlacement(placement),
                  base + "/app/apple-store/id1000000002?pt=777&ct=" + token + "&mt=8");
        const Dictionary parameters = info->getProductParameterForPlacement(placement);
        // The sheet gets the token in its percent-encoded form, exactly as it stands in the link,
        // and not decoded back to spaces.
        EXPECT_EQ(parameters.at(svc::StoreProductSheet::kCampaignToken).toString(), token);
        EXPECT_EQ(parameters.at(svc::StoreProductSheet::kItemIdentifier).toString(), "1000000002");
        EXPECT_EQ(parameters.at(svc::StoreProductSheet::kProviderToken).toString(), "777");
    }
    // An identifier that is not digits makes no store link at all.
    auto odd = VRNAppInfo::initWithDict(appRecord("12/../34", "Odd"));
    // The id is placed in the path of the link, where the slashes and dots of "12/../34" would
    // point to another page, so the method answers with an empty string.
    EXPECT_EQ(odd->getAppStoreUrlWithPlacement("Menu"), "");
}

// A scheme passes when it starts with a letter and goes on with characters such as letters,
// digits, '-' and '.', as in "my-app.v2". Web, file and script schemes are refused, and so is
// "ozvex" in either letter case. The empty text, a slash and a leading digit fail on form alone.
TEST(VRNAppInfo, OnlyPlainAppSchemesFromRemoteRecordsAreOpened) {
    struct Case {
        const char* scheme;
        bool plain;
    };
    for (const Case& c :
         {Case{"photoblendstudio", true}, Case{"my-app.v2", true}, Case{"http", false}, Case{"https", false},
          Case{"file", false}, Case{"ozvex", false}, Case{"OZVEX", false}, Case{"javascript", false},
          Case{"", false}, Case{"app/../x", false}, Case{"9lives", false}}) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(VRNAppInfo::isPlainAppScheme(c.scheme), c.plain);
    }
    AppHarness h;
    MoreAppsScreen screen;
    // Even when some app answers to "ozvex", a remote record naming it never counts as installed.
    ui::Application::shared().registerInstalledScheme("ozvex");
    auto own = VRNAppInfo::initWithDict(appRecord("1000000009", "Own", "ozvex"));
    // The refusal has to come before the question whether some app answers to the scheme, since
    // "ozvex" is registered at this point and would otherwise count as installed.
    EXPECT_FALSE(own->isAppInstalled());
    // The screen is online by default, so once the scheme is refused the call falls through to the
    // store sheet and not to the connection alert.
    own->openAppWithPlacement(std::string("Menu"));
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(svc::StoreProductSheet::presentedParameters().size(), 1u) << "the store sheet instead";
}

// The choice runs in a fixed order: an installed app opens even when offline, then the connection
// decides between the sheet and the alert. The click event is separate from that choice. It needs
// both a placement and a name, and when either is missing the sheet still opens but no event is
// sent.
TEST(VRNAppInfo, OpeningGoesToTheInstalledAppElseTheSheetElseTheNoConnectionAlert) {
    struct Case {
        const char* name;
        // The first four flags set up the case, and the four after them say what must happen. In
        // each row just one of opensApp, opensSheet and alerts is true.
        bool installed, online, placement, named;
        bool opensApp, opensSheet, alerts, sendsEvent;
    };
    const Case cases[] = {
        {"installed, offline", true, false, true, true, true, false, false, true},
        {"not installed, online", false, true, true, true, false, true, false, true},
        {"not installed, offline", false, false, true, true, false, false, true, true},
        {"no placement", false, true, false, true, false, true, false, false},
        {"no name", false, true, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, because the checks count from zero: the alert count is 1 in
        // the offline case and must be 0 again in the two cases after it.
        AppHarness h;
        MoreAppsScreen screen;
        screen.online->store(c.online);
        if (c.installed) ui::Application::shared().registerInstalledScheme("photoblendstudio");
        auto info = VRNAppInfo::initWithDict(
            appRecord("1000000002", c.named ? "Photo Blend Studio" : "", "photoblendstudio"));
        // A missing placement is passed as nullopt, not as empty text. The app must still open its
        // sheet but has no placement to report.
        info->openAppWithPlacement(c.placement ? std::optional<std::string>("More Apps") : std::nullopt);
        h.settle();
        EXPECT_EQ(!ui::Application::shared().openedURLs().empty(), c.opensApp);
        if (c.opensApp) {
            EXPECT_EQ(ui::Application::shared().openedURLs().front(), "photoblendstudio://");
        }
        const auto sheets = svc::StoreProductSheet::presentedParameters();
        EXPECT_EQ(!sheets.empty(), c.opensSheet);
        if (c.opensSheet) {
            // Without a placement the token is the bare prefix "TN%20", the same rule as before
            // with nothing after the encoded space.
            EXPECT_EQ(sheets[0].at(svc::StoreProductSheet::kCampaignToken).toString(),
                      c.placement ? "TN%20More%20Apps" : "TN%20");
            EXPECT_TRUE(screen.root->presentedViewController())
                << "the sheet is a screen over the current one";
        }
        EXPECT_EQ(vrnkit::VRNInternetConnection::sharedInstance().alertCount(), c.alerts ? 1 : 0);
        const auto clicks = h.eventsNamed("CROSS_PROMOTION_CLICKED");
        // An assertion that stops the test, because the first event is read right below and an
        // empty list would have no such element.
        ASSERT_EQ(clicks.size(), c.sendsEvent ? 1u : 0u);
        if (c.sendsEvent) {
            EXPECT_EQ(clicks[0].attributes,
                      (Dictionary{{"PLACEMENT", "More Apps"}, {"APP", "Photo Blend Studio"}}));
        }
    }
}

TEST(VRNMoreAppItem, PicturesComeFromTheMoreAppsFolderAtTheScreensScale) {
    AppHarness h;
    const std::string folder =
        svc::BuildSettings::shared().string(svc::BuildSettings::kMoreAppsImageFolderURL);
    // Scale 1 has no suffix, while 2 and 3 add "@2x" and "@3x" before the extension.
    EXPECT_EQ(VRNMoreAppItem::getImageURLForName("collagebox", 1), folder + "/collagebox.png");
    EXPECT_EQ(VRNMoreAppItem::getImageURLForName("collagebox", 2), folder + "/collagebox@2x.png");
    EXPECT_EQ(VRNMoreAppItem::getImageURLForName("collagebox", 3), folder + "/collagebox@3x.png");
    // A record's name stays one file name inside the folder.
    EXPECT_EQ(VRNMoreAppItem::getImageURLForName("../x", 1), folder + "/..%2Fx.png");
}

// The node can come as a list, which may have null holes, or as a dictionary with a key for each
// record. Both must give the same two records. The test then follows the fetcher through its
// states: callers queue before the first read, get an immediate answer after it, and see a new
// list once the node is read again.
TEST(VRNMoreAppsDataFetcher, ListAndKeyedNodesGiveTheSameRecordsAndEveryWaiterIsAnswered) {
    // The null in the middle stands for a gap in the list. It must be skipped without cutting off
    // the record after it.
    const Array list{Value(appRecord("1", "One")), Value(), Value(appRecord("2", "Two"))};
    const Dictionary keyed{{"b", Value(appRecord("2", "Two"))}, {"a", Value(appRecord("1", "One"))}};
    for (const Value& node : {Value(list), Value(keyed)}) {
        AppHarness h;
        auto& fetcher = VRNMoreAppsDataFetcher::shared();
        std::vector<std::vector<std::string>> answers;
        // Each call adds one entry to answers, so the size of answers counts the callbacks and its
        // entries show what each caller received.
        auto ask = [&] {
            fetcher.getMoreAppsInfo([&](VRNMoreAppsDataFetcher::Apps apps) {
                std::vector<std::string> ids;
                for (const auto& a : apps)
                    ids.push_back(a->strAppId);
                // Sorted because the order of the records in a keyed node is not part of what is
                // checked, and the same expectation serves both node shapes.
                std::sort(ids.begin(), ids.end());
                answers.push_back(ids);
            });
        };
        // Two callers before the node is read: both hear the one answer.
        h.database().setNode(VRNMoreAppsDataFetcher::kNode, node);
        // Both requests are made before settle() lets the database answer, so the second caller
        // arrives while the first is still waiting.
        ask();
        ask();
        h.settle();
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0], (std::vector<std::string>{"1", "2"})) << "the null entry is skipped";
        EXPECT_EQ(answers[1], answers[0]);
        // Once read, a caller is answered at once with a copy later changes leave alone.
        VRNMoreAppsDataFetcher::Apps kept;
        // There is no settle() between this call and the check below it, so the check holds only
        // if the callback runs inside the call.
        fetcher.getMoreAppsInfo([&](VRNMoreAppsDataFetcher::Apps apps) { kept = apps; });
        EXPECT_EQ(kept.size(), 2u);
        h.database().setNode(VRNMoreAppsDataFetcher::kNode, Array{Value(appRecord("3", "Three"))});
        // Changing the node alone isn't relied on here; the fetcher is told to read again, and
        // settle() lets the read finish. The list held by the fetcher then has one record, while
        // the vector handed out earlier still has two.
        fetcher.readDataFromFirebase();
        h.settle();
        EXPECT_EQ(kept.size(), 2u);
        ASSERT_TRUE(fetcher.arrMoreApps());
        EXPECT_EQ(fetcher.arrMoreApps()->size(), 1u);
    }
}

// An absent node is different from an empty one: callers stay queued and arrMoreApps() holds no
// value. When the node appears the queue is answered and emptied. When it goes the value is
// dropped again, and a node of the wrong kind gives a list that exists but is empty.
TEST(VRNMoreAppsDataFetcher, AMissingNodeKeepsTheCallersWaitingUntilItExists) {
    AppHarness h;
    auto& fetcher = VRNMoreAppsDataFetcher::shared();
    int answered = 0;
    // Starts at a number no answer here can give, so a callback that never ran can't be mistaken
    // for one that delivered 0 or 1 records.
    std::size_t count = 99;
    for (int i = 0; i < 2; ++i)
        fetcher.getMoreAppsInfo([&](VRNMoreAppsDataFetcher::Apps apps) {
            ++answered;
            count = apps.size();
        });
    h.settle();
    EXPECT_EQ(answered, 0) << "no node: nobody is answered yet";
    EXPECT_FALSE(fetcher.arrMoreApps());
    EXPECT_EQ(fetcher.pendingCount(), 2u);
    // The node appears: the observer, still registered, answers the waiting callers.
    h.database().setNode(VRNMoreAppsDataFetcher::kNode, Array{Value(appRecord("1", "One"))});
    // The refresh delivers the new node to the observer. The test makes no new request, so the two
    // answers that follow can only go to the callers queued at the start.
    svc::Database::database()->refresh();
    h.settle();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(count, 1u);
    // Answered callers must leave the queue, or the next change of the node would call them a
    // second time.
    EXPECT_EQ(fetcher.pendingCount(), 0u);
    // Gone again: the list is forgotten.
    h.database().setNode(VRNMoreAppsDataFetcher::kNode, Value());
    svc::Database::database()->refresh();
    h.settle();
    // The null node takes the list back to having no value at all, the state in which new callers
    // would have to wait.
    EXPECT_FALSE(fetcher.arrMoreApps());
    // A node that is a single text holds no records.
    h.database().setNode(VRNMoreAppsDataFetcher::kNode, Value("not a list"));
    fetcher.readDataFromFirebase();
    h.settle();
    // Here the node was read but had no records in it, so the list must be present and empty,
    // unlike the absent list checked above.
    ASSERT_TRUE(fetcher.arrMoreApps());
    EXPECT_TRUE(fetcher.arrMoreApps()->empty());
}

TEST(VRNMoreAppsDataManager, ThePackagedListIsReadInOrderAndFoundById) {
    AppHarness h;
    auto& manager = VRNMoreAppsDataManager::sharedInstance();
    // The manager is a shared instance, so the list is loaded afresh instead of relying on what an
    // earlier test left in it.
    manager.reload();
    ASSERT_GE(manager.arrAllAppInfos.size(), 2u);
    EXPECT_EQ(manager.arrAllAppInfos[0]->strAppId, "1000000002");
    auto found = manager.getAppInfoOfId("1000000003");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->strAppName, "Collage Box");
    EXPECT_TRUE(found->imgIcon) << "the packaged icon";
    // An unknown id gives a null pointer, which callers have to check before they use the result.
    EXPECT_EQ(manager.getAppInfoOfId("42"), nullptr);
}

// ---- the store lookup against a local server

const char* const kLookupAnswer = R"({"resultCount": 5, "results": [
  {"wrapperType": "artist", "artistName": "The Maker", "artistId": 1000000000},
  {"kind": "software", "trackId": 1000000001, "trackName": "This App", "features": ["iosUniversal"]},
  {"kind": "software", "trackId": 7, "trackName": "Seven", "averageUserRating": 4.4, "userRatingCount": 1001,
   "screenshotUrls": ["s"]},
  {"kind": "software", "trackId": 7, "trackName": "Seven", "screenshotUrls": ["s"]},
  {"kind": "software", "trackId": 8, "trackName": "Pad Only", "minimumOsVersion": "99.0"}]})";

// Runs the real lookup over HTTP against a server in the test process. A test sets status and body
// before it loads, and hits tells how many requests got past the cache. The base address, the
// cache and the clock are process-wide, so SetUp puts them in a known state and TearDown undoes
// it.
class StoreLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads status and body when a request arrives, not when it is registered, so
        // a test can change the answer while the server is running. The counter is atomic because
        // the server may handle a request on a thread of its own.
        server.server().Get(R"(/lookup)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.start();
        // The address is taken once the server is started. The cache is cleared next, so that an
        // answer from an earlier test can't stand in for a request, and the clock is fixed so that
        // expiry depends on the test alone.
        svc::BuildSettings::shared().setValue(svc::BuildSettings::kStoreLookupBaseURL,
                                              Value(server.url("/")));
        svc::StoreLookup::shared().clearCache();
        platform::foundation::WallClock::setFixedDate({1'800'000'000});
    }
    // Runs before the members are destroyed, so the settings stop naming the local server while it
    // still exists. The empty function takes the fixed date away again.
    void TearDown() override {
        svc::BuildSettings::shared().setValue(svc::BuildSettings::kStoreLookupBaseURL, Value(""));
        svc::StoreLookup::shared().clearCache();
        platform::foundation::WallClock::setNowFunction({});
    }
    // Loads the artist's apps into a fresh screen and answers (loaded, header, shown names).
    std::tuple<bool, std::string, std::vector<std::string>> loadScreen() {
        auto screen = VornikMoreAppsViewController::create();
        // Asking for the view makes the screen build it, so the header label exists before the
        // load writes the artist's name or "Error" into it.
        screen->view();
        // Optional so that "not answered yet" differs from "answered with a failure"; the loop
        // below has to stop on either kind of answer.
        std::optional<bool> loaded;
        screen->loadAppsWithArtistId(1000000000, [&](bool ok, auto) { loaded = ok; });
        // The answer comes over a real connection, so the harness is advanced in small steps until
        // the callback has run. The limit is 2000 steps of 0.01, which is 20 seconds of harness
        // time, and a load without an answer by then is reported as not loaded.
        for (int i = 0; i < 2000 && !loaded; ++i)
            h.advance(0.01);
        std::vector<std::string> names;
        for (const auto& app : screen->compatibleAppsArray())
            names.push_back(app.name);
        return {loaded.value_or(false), screen->header->text(), names};
    }

    AppHarness h;
    test_support::LocalServer server;
    std::atomic<int> hits{0};
    int status = 200;
    std::string body = kLookupAnswer;
};

// Of the five results the first is the artist, who gives the header its text. App 1000000001 is
// this app, app 7 comes twice and app 8 needs system version 99.0, so "Seven" is the one name
// left.
TEST_F(StoreLookupTest, TheMakersAppsWithoutThisOneEachOnceUnderTheArtistsName) {
    auto [loaded, header, names] = loadScreen();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(header, "The Maker");
    EXPECT_EQ(names, std::vector<std::string>{"Seven"})
        << "own app dropped, duplicate once, incompatible hidden";
}

// Each app once, in the order of its first result (later copies dropped whatever they say),
// without the app itself; the results that are not apps still name the maker.
TEST(StoreAppsLookup, CollectKeepsTheFirstOfEachAppInOrder) {
    using platform::foundation::Array;
    using platform::foundation::Dictionary;
    // The kind "software" marks a result as an app. The artist's entry has none, so it gives a
    // name and no app.
    auto app = [](long id, const char* name) {
        return Value(Dictionary{{"kind", "software"}, {"trackId", id}, {"trackName", name}});
    };
    const Array results = {Value(Dictionary{{"wrapperType", "artist"}, {"artistName", "Maker"}}),
                           app(3, "three"),
                           app(1, "one"),
                           app(3, "three again"),
                           app(7, "own"),
                           app(2, "two"),
                           app(1, "one again"),
                           app(2, "two again")};
    // The second argument is the app's own id. Going down the list, 3 and 1 are kept, the second 3
    // is dropped, 7 is the app itself, 2 is kept, and the last 1 and 2 are dropped as copies. That
    // leaves three, one, two.
    const auto collected = StoreAppsLookup::collect(results, 7L);
    std::vector<std::string> names;
    for (const auto& a : collected.apps)
        names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"three", "one", "two"}));
    EXPECT_EQ(collected.artistName, "Maker");
}

// The first case sends a complete, readable answer with status 500, so the status alone must make
// the load fail. The second sends status 200 with text that breaks off, so a good status must not
// be enough either.
TEST_F(StoreLookupTest, AServerErrorOrABrokenAnswerShowsError) {
    for (auto [code, answer] :
         std::vector<std::pair<int, std::string>>{{500, kLookupAnswer}, {200, "{\"results\": ["}}) {
        SCOPED_TRACE(code);
        // Without this the second case could be served from what the first one left behind and
        // never reach the server.
        svc::StoreLookup::shared().clearCache();
        status = code;
        body = answer;
        auto [loaded, header, names] = loadScreen();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(header, "Error");
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(StoreLookupTest, AnAnswerIsReusedForAnHourThenAskedForAgain) {
    loadScreen();
    EXPECT_EQ(hits.load(), 1);
    // One second short of the hour. loadScreen() builds a new screen each time, so the reuse shows
    // that the answer is kept by the shared lookup and not by the screen.
    platform::foundation::WallClock::setFixedDate({1'800'000'000 + 3599});
    auto [loaded, header, names] = loadScreen();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(names, std::vector<std::string>{"Seven"});
    EXPECT_EQ(hits.load(), 1) << "from the cache";
    // At exactly 3600 seconds the answer has expired. Its age counts from the first request: the
    // reuse one second earlier did not renew it, or hits would stay at 1.
    platform::foundation::WallClock::setFixedDate({1'800'000'000 + 3600});
    loadScreen();
    EXPECT_EQ(hits.load(), 2) << "expired";
}

// Two requests for the same path, one from the presenter and one from the screen itself, must end
// in a single trip to the server and a single call of the presenter's callback.
TEST_F(StoreLookupTest, TheScreenAsksOnceForThePresentersPathAndItsOwn) {
    auto screen = VornikMoreAppsViewController::create();
    int answers = 0;
    // The more-apps component loads the artist's path before the screen shows; the screen
    // then asks for the same path itself.
    screen->loadAppsWithPath("lookup?id=1000000000", [&](bool, auto) { ++answers; });
    // Building the view starts the screen's own request while the presenter's is still under way,
    // since nothing has been advanced in between.
    screen->view();
    for (int i = 0; i < 2000 && answers == 0; ++i)
        h.advance(0.01);
    // Gives a late second answer the chance to arrive; without it the count of 1 would show just
    // that the loop stopped at the first.
    h.settle();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(hits.load(), 1);
    EXPECT_EQ(screen->compatibleAppsArray().size(), 1u);
}

// ---- cells and lists

TEST(MoreAppsTableViewCell, RatingCountsAndStarsShowTheRealRating) {
    // The short form starts above 1000, not at it: 1000 is written out, 1001 is 1.001 thousand and
    // shows as "1.0K", and 15300 shows as "15.3K". A count of 1 takes the singular.
    for (auto [count, text] : std::vector<std::pair<long, std::string>>{
             {1000, "1000 Ratings"}, {1001, "1.0K Ratings"}, {15300, "15.3K Ratings"}, {1, "1 Rating"}})
        EXPECT_EQ(MoreAppsTableViewCell::subtitleForRatingCount(count), text) << count;
    // Ratings go down to the half step below, never to the nearest one: 4.4 gives 4.0 although 4.5
    // is closer, and 0.4 gives 0.0. A value above the scale, such as 7, is held at 5.0.
    for (auto [rating, image] :
         std::vector<std::pair<double, std::optional<std::string>>>{{5, "rating_5.0"},
                                                                    {4.5, "rating_4.5"},
                                                                    {4.4, "rating_4.0"},
                                                                    {2, "rating_2.0"},
                                                                    {1.5, "rating_1.5"},
                                                                    {0.4, "rating_0.0"},
                                                                    {7, "rating_5.0"}})
        EXPECT_EQ(MoreAppsTableViewCell::ratingImageName(rating), image) << rating;
    // Each whole and half step has its packaged picture.
    for (double rating = 0; rating <= 5; rating += 0.5)
        EXPECT_NE(MoreAppsViewController::getImageForRating(rating), nullptr) << rating;
}

// Versions are split at the dots and compared part by part as numbers, so 16.4 comes before 16.10,
// where a comparison as text would say the opposite. A missing, empty or unreadable part counts as
// 0, which makes "10.0" equal to "10", "1..2" equal to "1.0.2" and "14.x" equal to "14.0".
TEST(StoreAppRecord, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"9.3", "10.0", -1},  {"10.0", "10", 0}, {"17.0.1", "17.0", 1}, {"14.x", "14.0", 0},
                 {"1..2", "1.0.2", 0}, {"", "1", -1},     {"16.4", "16.10", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreAppRecord::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

// Up to ExtraLarge a row keeps kRowHeight, although the font has already grown from 12 to 17
// points. From ExtraExtraLarge on, the height of a sample text is added to it. The bounds are
// loose on purpose: they fix the growth and its direction without repeating the exact text
// measurement.
TEST(MoreAppsViewController, RowsGrowWithTheLargestTextSizesByTheSampleInTheSubheadlineFont) {
    using C = ui::ContentSizeCategory;
    struct Case {
        C category;
        double subheadline; // points
        bool grows;
    } cases[] = {
        {C::ExtraSmall, 12, false},
        {C::Small, 13, false},
        {C::Medium, 14, false},
        {C::Large, 15, false},
        {C::ExtraLarge, 17, false},
        {C::ExtraExtraLarge, 19, true},
        {C::ExtraExtraExtraLarge, 21, true},
        {C::AccessibilityMedium, 25, true},
        {C::AccessibilityLarge, 30, true},
        {C::AccessibilityExtraLarge, 36, true},
        {C::AccessibilityExtraExtraLarge, 42, true},
        {C::AccessibilityExtraExtraExtraLarge, 49, true},
    };
    const double phone = 375, pad = 820;
    // Starts at the fixed height, so the first size that grows must already be taller than a
    // normal row. Each growing size then becomes the mark for the next one.
    double previous = MoreAppsViewController::kRowHeight;
    for (const auto& c : cases) {
        SCOPED_TRACE(ui::contentSizeCategoryName(c.category));
        // Checks the font table first, because the bounds below are worked out from this point
        // size.
        EXPECT_EQ(ui::PreferredFont::pointSize(ui::TextStyle::Subheadline, c.category), c.subheadline);
        const double row = MoreAppsViewController::rowHeightFor(c.category, phone);
        if (!c.grows) {
            EXPECT_EQ(row, MoreAppsViewController::kRowHeight);
            continue;
        }
        // At least one line of the sample, at most a few, and more than the size before.
        EXPECT_GE(row - MoreAppsViewController::kRowHeight, c.subheadline);
        // Allows four lines at 1.4 times the point size. At 19 points that is 106.4 of extra
        // height, and at 49 points it is 274.4.
        EXPECT_LE(row - MoreAppsViewController::kRowHeight, 4 * 1.4 * c.subheadline);
        EXPECT_GT(row, previous);
        previous = row;
        // The sample wraps to the screen's width less 105 points: a wider screen needs fewer lines.
        EXPECT_LE(MoreAppsViewController::rowHeightFor(c.category, pad), row);
    }
    // The largest size wraps the thirty characters onto several lines on a phone.
    EXPECT_GE(previous - MoreAppsViewController::kRowHeight, 2 * 49.0);
}

TEST(MoreAppsViewController, TheBarHasLargeBlackTitlesOnTheScreensTintAndAPressedRowShrinks) {
    AppHarness h;
    // With the virtual clock an animation moves just as far as the test advances it, so the
    // shrinking row can be looked at halfway through.
    platform::foundation::RunLoop::main().useVirtualClock();
    MoreAppsScreen screen;
    auto list = ui::make<MoreAppsViewController>();
    for (int i = 0; i < 3; ++i) {
        StoreAppRecord app;
        app.appId = 2000000000 + i;
        app.name = "App " + std::to_string(i);
        list->appsArray.push_back(app);
    }
    auto nav = ui::NavigationController::create(list);
    screen.window->setRootViewController(nav);
    // The bar's frame, the list's inset and the cells are worked out during layout, so this pass
    // has to come before anything below is measured.
    screen.window->layoutIfNeededRecursive();
    const auto& look = nav->barAppearance();
    EXPECT_TRUE(look.prefersLargeTitles);
    EXPECT_EQ(look.titleColor, platform::graphics::Color::black());
    EXPECT_EQ(look.largeTitleColor, platform::graphics::Color::black());
    // The tint is compared with the list's own background rather than a fixed color, so that bar
    // and list stay one surface if the color changes.
    EXPECT_EQ(look.barTintColor, list->view()->backgroundColor());
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->frame().height(),
              ui::NavigationController::kBarHeight + ui::NavigationController::kLargeTitleHeight);
    EXPECT_EQ(bar->backgroundColor(), list->view()->backgroundColor());
    auto large = std::dynamic_pointer_cast<ui::Label>(bar->viewWithIdentifier("largeTitle"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->text(), "More Apps");
    EXPECT_FALSE(large->isHidden());
    // The list starts below the taller bar.
    EXPECT_EQ(list->tableViewMoreApps->contentInset().top, bar->frame().maxY());

    // A finger on a row: it shrinks to 95 % over a quarter second and grows back when lifted.
    auto table = list->tableViewMoreApps;
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    // The touch is injected at the window, so a point 20 from the row's left edge and halfway down
    // it is converted out of the cell's own coordinates.
    const auto at = cell->convertPointTo({20, cell->bounds().height() / 2}, nullptr);
    screen.window->injectTouch(1, ui::TouchPhase::Began, at);
    // Half of the quarter second, so the presented scale must be strictly between 1 and 0.95.
    platform::foundation::RunLoop::main().advance(0.125);
    EXPECT_GT(cell->presentation().transform.a, 0.95);
    EXPECT_LT(cell->presentation().transform.a, 1.0);
    // Brings the total to 0.325 seconds, past the end of the animation. The model value and the
    // presented value must now agree; during the animation they differ, which is why both are
    // checked.
    platform::foundation::RunLoop::main().advance(0.2);
    EXPECT_DOUBLE_EQ(cell->transform().a, 0.95);
    EXPECT_NEAR(cell->presentation().transform.a, 0.95, 1e-9);
    // The touch ends as cancelled, not as lifted, and that must bring the row back to full size
    // too; otherwise it would stay shrunken.
    screen.window->injectTouch(1, ui::TouchPhase::Cancelled, at);
    platform::foundation::RunLoop::main().advance(0.3);
    EXPECT_DOUBLE_EQ(cell->transform().a, 1.0);
}

// The list sits in the navigation controller it is presented in, which therefore presents the
// store sheet: the sheet still closes with Done, and when the store finishes it.
TEST(MoreAppsViewController, TheStoreSheetOpenedFromTheListClosesWithDoneOrWhenTheStoreFinishesIt) {
    // The user's Done button and the store's own finish reach the sheet by different ways, and
    // both must end with the sheet gone and the list still there.
    const struct {
        const char* name;
        bool byDone;
    } cases[] = {{"Done", true}, {"the store finishes it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        MoreAppsScreen screen;
        auto list = ui::make<MoreAppsViewController>();
        list->isPresentedModally = true;
        StoreAppRecord app;
        app.appId = 2000000001;
        app.name = "Collage Box";
        list->appsArray.push_back(app);
        auto nav = ui::NavigationController::create(list);
        nav->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        // Builds the chain root, navigation controller, store sheet. The navigation controller is
        // itself presented, so closing the sheet has to remove the last link and not the one below
        // it.
        screen.root->presentViewController(nav, false);
        h.advance(1);
        // The argument is the row, and 0 is the one app in the list.
        list->btngetpressed(0);
        h.advance(1);
        // The sheet is looked for on the navigation controller, because that is the one presenting
        // it. The cast gives null when nothing, or another kind of screen, is presented.
        auto sheet =
            std::dynamic_pointer_cast<svc::StoreProductSheetViewController>(nav->presentedViewController());
        ASSERT_TRUE(sheet);
        if (c.byDone)
            sheet->btnDonePressed();
        else
            sheet->sheet()->finish();
        h.advance(1);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        // A dismissal sent to the wrong controller would take the list away as well, and the root
        // would then present nothing.
        EXPECT_EQ(screen.root->presentedViewController(), nav) << "the list stays";
    }
}

TEST(MoreAppsViewController, ATextSizeChangedWhileTheListIsOpenReLaysItsRows) {
    AppHarness h;
    MoreAppsScreen screen;
    auto list = ui::make<MoreAppsViewController>();
    for (int i = 0; i < 3; ++i) {
        StoreAppRecord app;
        app.appId = 2000000000 + i;
        // The name is long so that it has to wrap at the largest text size, which the frame checks
        // further down depend on.
        app.name = "A photo app with a rather long name " + std::to_string(i);
        app.averageUserRating = 4.5;
        app.userRatingCount = 1200;
        list->appsArray.push_back(app);
    }
    screen.window->setRootViewController(ui::NavigationController::create(list));
    screen.window->layoutIfNeededRecursive();
    auto table = list->tableViewMoreApps;
    ASSERT_TRUE(table);
    // Lays out first and then asks for the cell again, because a change of text size may put
    // another cell in the row and a pointer kept from before could show the old layout.
    auto firstRow = [&] {
        screen.window->layoutIfNeededRecursive();
        return std::dynamic_pointer_cast<MoreAppsTableViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    };
    auto cell = firstRow();
    ASSERT_TRUE(cell);
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height,
              MoreAppsViewController::kRowHeight);
    EXPECT_EQ(cell->lblTitle->font().pointSize(), 15) << "the subheadline font at the default size";

    const auto largest = ui::ContentSizeCategory::AccessibilityExtraExtraExtraLarge;
    // The test doesn't reload the table itself, so the new row height and font can come only from
    // the list reacting to this change.
    ui::Application::shared().setPreferredContentSizeCategory(largest);
    cell = firstRow();
    ASSERT_TRUE(cell);
    // The expected height comes from the same function that the size test above checks, at the
    // width of the whole screen.
    const double row = MoreAppsViewController::rowHeightFor(largest, ui::Screen::main().bounds().size.width);
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height, row);
    EXPECT_EQ(cell->lblTitle->font().pointSize(), 49);
    // The wrapped title, the subtitle and the rating stay inside the row, one under the other.
    const auto title = cell->lblTitle->frame(), subtitle = cell->lblSubTitle->frame(),
               rate = cell->lblRateNo->frame();
    // More than 98 points, so the title really takes several lines; with a single line the order
    // checks below would prove little.
    EXPECT_GT(title.size.height, 2 * 49.0);
    EXPECT_GE(title.origin.y, 0);
    EXPECT_LE(title.origin.y + title.size.height, subtitle.origin.y);
    EXPECT_LE(subtitle.origin.y + subtitle.size.height, rate.origin.y);
    EXPECT_LE(rate.origin.y + rate.size.height, row);
    // The text size belongs to the shared application, so it is put back to Large for what runs
    // next.
    ui::Application::shared().setPreferredContentSizeCategory(ui::ContentSizeCategory::Large);
}

TEST(MoreAppsLists, InsetsCellsDividersAndTheThirdButton) {
    struct Case {
        ui::DeviceProfile profile;
        double top, bottom;
    };
    for (const Case& c :
         {Case{ui::DeviceProfile::notch(), 64, 34}, Case{ui::DeviceProfile::phone(), 44, 0}}) {
        SCOPED_TRACE(c.profile.name);
        AppHarness h(c.profile);
        MoreAppsScreen screen;
        // Passes the profile's insets to the window before the list exists, because the section's
        // edge insets differ with them: 64 and 34 on the notch profile against 44 and 0 on the
        // plain phone.
        screen.window->setSafeAreaInsets(c.profile.safeAreaInsets);
        // The node is in place before the list is created, so the request the list makes for its
        // apps finds the three records.
        h.database().setNode(
            VRNMoreAppsDataFetcher::kNode,
            Array{Value(appRecord("11", "A")), Value(appRecord("12", "B")), Value(appRecord("13", "C"))});
        auto list = VRNMoreAppsBaseCV::createList<VRNMoreAppsVCCV>(ui::Rect{0, 0, 375, 667});
        screen.root->view()->addSubview(list);
        h.settle();
        list->layoutIfNeeded();
        EXPECT_EQ(list->getEdgeInsetForSection(0).top, c.top);
        EXPECT_EQ(list->getEdgeInsetForSection(0).bottom, c.bottom);
        const auto size = list->getCellSizeForItemAtIndexPath({0, 0});
        // The cell is 20 points narrower than the 375 of the list, and its height keeps a shape of
        // 300 to 100: 355 * 100 / 300 is about 118.3.
        EXPECT_DOUBLE_EQ(size.width, 355);
        EXPECT_DOUBLE_EQ(size.height, 355.0 * 100 / 300);
        // The divider shows under every app but the last.
        std::vector<bool> dividers;
        for (int i = 0; i < 3; ++i) {
            auto cell = std::dynamic_pointer_cast<VRNMoreAppsVCCVCell>(list->cellForItemAtIndexPath({0, i}));
            ASSERT_TRUE(cell) << i;
            // Turned round from hidden to shown, so the list reads as "has a divider". The last
            // cell must be false because nothing comes below it.
            dividers.push_back(!cell->viewDivider->isHidden());
        }
        EXPECT_EQ(dividers, (std::vector<bool>{true, true, false}));
        // The third GET opens the third record with the list's placement.
        auto third = std::dynamic_pointer_cast<VRNMoreAppsVCCVCell>(list->cellForItemAtIndexPath({0, 2}));
        // Sends the button's action directly, without a touch. The button must lead to the record
        // of its own row, which the id 13 below confirms.
        third->btnGet->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        h.settle();
        const auto sheets = svc::StoreProductSheet::presentedParameters();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].at(svc::StoreProductSheet::kItemIdentifier).toString(), "13");
        EXPECT_EQ(sheets[0].at(svc::StoreProductSheet::kCampaignToken).toString(), "TN%20More%20Apps");
    }
}

TEST(MoreAppsLists, OneAppHasNoDividerAndTheShareListSaysWhetherItHasApps) {
    AppHarness h;
    MoreAppsScreen screen;
    auto empty = VRNMoreAppsBaseCV::createList<VRNSelProjMoreApps>(ui::Rect{0, 0, 320, 400});
    h.settle();
    // Nothing has been stored at the node yet, so there are no apps to offer and the share list
    // must answer no.
    EXPECT_FALSE(empty->shouldShowMoreApps());
    h.database().setNode(VRNMoreAppsDataFetcher::kNode, Array{Value(appRecord("11", "Only"))});
    // The fetcher is shared and was already asked by the first list, so it is told to read the new
    // node before the second list is created.
    VRNMoreAppsDataFetcher::shared().readDataFromFirebase();
    h.settle();
    auto list = VRNMoreAppsBaseCV::createList<VRNSelProjMoreApps>(ui::Rect{0, 0, 320, 400});
    screen.root->view()->addSubview(list);
    list->layoutIfNeeded();
    EXPECT_TRUE(list->shouldShowMoreApps());
    auto cell = std::dynamic_pointer_cast<VRNMoreAppsVCCVCell>(list->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // A single app is also the last one, so the rule that the last cell shows no divider applies
    // to it.
    EXPECT_TRUE(cell->viewDivider->isHidden());
    EXPECT_EQ(cell->lblTitle->text(), "Only");
    EXPECT_EQ(cell->btnGet->currentTitle(), "Get");
    // The name in the bold system font of 16, the description in the regular one of 13.
    EXPECT_EQ(cell->lblTitle->font(), platform::graphics::Font::boldSystemFont(16));
    EXPECT_EQ(cell->lblSubTitle->font(), platform::graphics::Font::systemFont(13));
    // Two lines of the description fit above the rating.
    cell->layoutIfNeeded();
    // The cell is laid out just above, since its label frames aren't settled before that. The
    // description must hold two lines of its font and still end above the rating picture.
    const auto sub = cell->lblSubTitle->frame();
    EXPECT_GE(sub.size.height, 2 * cell->lblSubTitle->font().lineHeight());
    EXPECT_LE(sub.origin.y + sub.size.height, cell->imgRating->frame().origin.y);
}

// The post-save sheet's list on the pad, as wide as the sheet's card: every row, icon and
// text stands where the others do, and the stars keep clear of the divider under them.
TEST(MoreAppsLists, PadRowsLineUpAndTheirStarsClearTheDividers) {
    AppHarness h(ui::DeviceProfile::pad());
    MoreAppsScreen screen;
    h.database().setNode(VRNMoreAppsDataFetcher::kNode,
                         Array{Value(appRecord("11", "A")), Value(appRecord("12", "B")),
                               Value(appRecord("13", "C")), Value(appRecord("14", "D"))});
    VRNMoreAppsDataFetcher::shared().readDataFromFirebase();
    h.settle();
    auto list = VRNMoreAppsBaseCV::createList<VRNSelProjMoreApps>(ui::Rect{0, 0, 420, 400});
    screen.root->view()->addSubview(list);
    h.settle();
    list->layoutIfNeeded();
    // The sheet lets the list take its whole height.
    list->setFrame(ui::Rect{0, 0, 420, list->contentSize().height});
    // The second pass follows the change of height. Rows beyond the first 400 points may have had
    // no cell until now, and the loop below needs all four.
    list->layoutIfNeeded();
    std::vector<std::shared_ptr<VRNMoreAppsVCCVCell>> cells;
    for (int i = 0; i < 4; ++i) {
        auto cell = std::dynamic_pointer_cast<VRNMoreAppsVCCVCell>(list->cellForItemAtIndexPath({0, i}));
        ASSERT_TRUE(cell) << i;
        cell->layoutIfNeeded();
        cells.push_back(cell);
    }
    // On the pad the row is 50 points narrower than the 420 of the list.
    EXPECT_DOUBLE_EQ(cells[0]->frame().size.width, 370);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(cells[i]->frame().origin.x, cells[0]->frame().origin.x);
        // Compares position and size within a millionth of a point, so rounding in the layout
        // arithmetic doesn't count as a difference.
        auto same = [](const ui::Rect& a, const ui::Rect& b) {
            return std::abs(a.origin.x - b.origin.x) < 1e-6 && std::abs(a.origin.y - b.origin.y) < 1e-6 &&
                   std::abs(a.size.width - b.size.width) < 1e-6 &&
                   std::abs(a.size.height - b.size.height) < 1e-6;
        };
        // These frames are measured inside each cell. Together with the equal left edge of the
        // cells, equal frames mean that icons and titles line up down the whole list.
        EXPECT_TRUE(same(cells[i]->imgViewThumbnail->frame(), cells[0]->imgViewThumbnail->frame()));
        EXPECT_TRUE(same(cells[i]->lblTitle->frame(), cells[0]->lblTitle->frame()));
    }
    EXPECT_DOUBLE_EQ(cells[0]->imgViewThumbnail->frame().origin.x, 0)
        << "the icon is flush with the row's edge";
    // Leaves out the fourth row, which is the last and therefore shows no divider.
    for (int i = 0; i < 3; ++i) {
        const auto stars = cells[i]->imgRating->frame(), divider = cells[i]->viewDivider->frame();
        // The distance from the bottom of the stars to the top of the divider; a negative value
        // would mean that they overlap.
        EXPECT_GE(divider.origin.y - (stars.origin.y + stars.size.height), 3) << i;
        const auto sub = cells[i]->lblSubTitle->frame();
        EXPECT_LE(sub.origin.y + sub.size.height, stars.origin.y);
        // The description's lines fit the height it is given.
        EXPECT_GE(sub.size.height + 0.5,
                  cells[i]->lblSubTitle->numberOfLines() * cells[i]->lblSubTitle->font().lineHeight());
    }
}

// With no connection and no records the section's footer carries the message in place of apps. The
// second half moves the list just past its header and back, and the bar's opacity must follow in
// both directions.
TEST(MoreAppsLists, TheTopBarFadesInPastTheHeaderAndTheEmptyListSaysNoInternet) {
    AppHarness h;
    MoreAppsScreen screen;
    // Set before the list is created, so the list is offline from its first request on.
    screen.online->store(false);
    auto list = VRNMoreAppsBaseCV::createList<VRNMoreAppsVCCV>(ui::Rect{0, 0, 375, 667});
    auto bar = ui::View::create(ui::Rect{0, 0, 375, 64});
    list->setTopBar(bar);
    screen.root->view()->addSubview(list);
    h.settle();
    list->layoutIfNeeded();
    auto footer = std::dynamic_pointer_cast<VRNMoreAppFooterView>(
        list->supplementaryViewForElementKind(ui::CollectionElementKindSectionFooter, {0, 0}));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->lblAlertHeader->text(), "No Internet");
    EXPECT_EQ(footer->lblAlertBody->text(), "Please check your network connection.");
    // The footer is as wide as the screen, not as wide as a cell with its margins.
    EXPECT_DOUBLE_EQ(footer->frame().size.width, ui::Screen::main().bounds().size.width);

    EXPECT_EQ(bar->alpha(), 0);
    // The bar must be hidden at the top of the list and shown once the header's lower edge has
    // passed, so this edge is the threshold the scroll position is measured against.
    const double headerBottom =
        list->sectionHeader->frame().origin.y + list->sectionHeader->frame().size.height;
    list->setContentOffset({0, headerBottom + 1});
    // The scroll callback is called by hand, so the check doesn't depend on whether a change of
    // offset made in code reports itself.
    list->scrollViewDidScroll(list.get());
    EXPECT_EQ(bar->alpha(), 1) << "the model value changes at once";
    // Gives the fade some time to run before the list goes back to the top and the bar is asked to
    // fade out again.
    h.advance(0.2);
    list->setContentOffset({0, 0});
    list->scrollViewDidScroll(list.get());
    EXPECT_EQ(bar->alpha(), 0);
}

} // namespace
} // namespace tintora
