/*
 * Checks how promotion records are read, filtered, acted on and delivered. A fixture resets the
 * shared application, browser and analytics objects, and installs a delegate that notes the links
 * handed to the app. Single cards are built straight from JSON text and asked for their colours,
 * whether they should be shown, and what their action does. The last test goes the longer way: a
 * database node and a local picture server feed the container, whose completion hands back the
 * cards. That path is asynchronous, so the test pumps the main loop until the callback has run.
 */
#include "content/Promotion.h"
#include "ContentFixture.h"
#include "content/DynamicContent.h"
#include "content/PromotionContainer.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/Browser.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

namespace {

using namespace content_test;
using platform::foundation::Dictionary;
using platform::foundation::Json;
using platform::foundation::Value;
using tintora::Promotion;
using tintora::PromotionContainer;

// Takes the place of the app's delegate and notes each URL it is handed. Returning true reports
// the link as handled, so the caller gets no reason to try another route.
class DeepLinkRecorder : public platform::ui::ApplicationDelegate {
public:
    // Kept in order of arrival. One recorder serves a whole test, so a test that loops over cases
    // must clear this between them.
    std::vector<std::string> urls;
    bool applicationOpenURLOptions(platform::ui::Application&, const std::string& url,
                                   const Dictionary&) override {
        urls.push_back(url);
        return true;
    }
};

// The application, browser and analytics sink are reached through process-wide access, so what one
// test leaves in them would be seen by the next.
class PromotionTest : public ContentFixture {
protected:
    // The base fixture is prepared first. The delegate is set after the application's reset, so
    // nothing the reset clears can take it away again.
    void SetUp() override {
        ContentFixture::SetUp();
        auto& app = platform::ui::Application::shared();
        app.resetForTesting();
        app.setDelegate(deepLinks);
        platform::services::Browser::reset();
        platform::services::AnalyticsSink::shared().clear();
        // Gives each test a known launch count; a test that depends on another count sets its own.
        setLaunches(1);
    }
    void TearDown() override {
        platform::ui::Application::shared().resetForTesting();
        platform::services::Browser::reset();
        ContentFixture::TearDown();
    }
    // Writes the stored count directly, so a case can stand at any launch without the app being
    // started that often.
    static void setLaunches(long long n) {
        platform::foundation::UserDefaults::standard().setInteger("TotalApplicationLaunched", n);
    }
    // Builds a card the way a record from the database is built, from a dictionary. The text must
    // be a valid JSON object: both the parse result and the dictionary are dereferenced at once.
    static std::shared_ptr<Promotion> promotion(const std::string& json) {
        return vrnkit::VRObject::initWithInfo<Promotion>(*Json::parse(json)->asDictionary());
    }
    std::shared_ptr<DeepLinkRecorder> deepLinks = std::make_shared<DeepLinkRecorder>();
};

TEST_F(PromotionTest, ColoursComeFromHexTextAndTheSecondLineFadesTheHeadline) {
    auto card = promotion(R"({"titleColor": "#FF8000", "actionBgColor": "00ff00", "actionTitleColor": ""})");
    // Two hex digits a channel: FF is 255, 80 is 128 and 00 is 0. The channels are kept as
    // fractions of 1, hence the multiplication by 255 and the small tolerance.
    const auto title = card->getTitleColor();
    EXPECT_NEAR(title.red * 255, 255, 1e-9);
    EXPECT_NEAR(title.green * 255, 128, 1e-9);
    EXPECT_NEAR(title.blue * 255, 0, 1e-9);
    EXPECT_EQ(title.alpha, 1);
    // The record has no subtitle colour. The getter takes the title's channels and lowers the
    // alpha from 1 to 0.7.
    const auto sub = card->getSubtitleColor();
    EXPECT_EQ(sub.red, title.red);
    EXPECT_EQ(sub.alpha, 0.7);
    // This colour was written without "#" and in lower case, and must read the same way as the
    // other form.
    EXPECT_EQ(card->getActionButtonBGColor().green, 1);
    EXPECT_EQ(card->getActionButtonBGColor().red, 0);
    EXPECT_EQ(card->getActionTitleColor().blue, 1) << "empty reads as white";

    // Each card gives one entry in the order passed in, so even the empty record has its place at
    // index 1.
    auto content = tintora::DynamicContent::createContentsFromPromotion({card, promotion("{}")});
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0]->colorSubTitle().alpha, 0.7);
    EXPECT_EQ(content[0]->fontButton().weight(), platform::graphics::FontWeight::Medium);
    EXPECT_FALSE(content[1]->actionLink()) << "no link, no button";
    // A content made without a promotion has its own defaults: its second line has alpha 0.5, not
    // the 0.7 that comes from a card.
    tintora::DynamicContent unset;
    EXPECT_EQ(unset.colorSubTitle().alpha, 0.5);
    EXPECT_EQ(unset.colorButtonFont().green, 1);
    EXPECT_FALSE(unset.cellColor());
}

TEST_F(PromotionTest, TheShowRuleGoesByActionTypeThenByLaunch) {
    // Makes "otherapp" count as installed while "missingapp" stays unknown, which is the whole
    // difference between the two rows of type 2.
    platform::ui::Application::shared().registerInstalledScheme("otherapp");
    struct Case {
        const char* record;
        long long launches;
        bool shown;
    };
    // Rows decided by the action type mostly use launch 5 and set no launch threshold, so a false
    // there comes from the type or the link. The first two rows differ in the launch alone: with a
    // threshold of 3, launch 2 hides the card and launch 3 shows it.
    const Case cases[] = {
        {R"({"promotion_from_launch_no": 3})", 2, false},
        {R"({"promotion_from_launch_no": 3})", 3, true},
        {R"({})", 1, true},
        {R"({"actionType": 2, "actionLink": "otherapp://open"})", 5, false},  // installed
        {R"({"actionType": 2, "actionLink": "missingapp://open"})", 5, true}, // not installed
        {R"({"actionType": 1})", 5, false},
        {R"({"actionType": 5})", 5, false},
        {R"({"actionType": 6, "actionLink": "https://example.com/page"})", 5, true},
        {R"({"actionType": 6, "actionLink": "ozvex://promocdshop?section=fonts"})", 5, true},
        {R"({"actionType": 6, "actionLink": "ozvex://somewhere"})", 5, false},
        // The deep-link handling matches hosts as written: a button that would do nothing.
        {R"({"actionType": 6, "actionLink": "ozvex://PromoCDShop?section=fonts"})", 5, false},
        {R"({"actionType": 6, "actionLink": "otherapp://open"})", 5, false},
        {R"({"actionType": 6, "actionLink": "http://example.com/page"})", 5, false},
        {R"({"actionType": "six"})", 1, true}, // not a number: type 0
    };
    for (const auto& c : cases) {
        setLaunches(c.launches);
        EXPECT_EQ(promotion(c.record)->shouldAddPromotion(), c.shown)
            << c.record << " at launch " << c.launches;
    }
}

TEST_F(PromotionTest, ActionsOpenOnlyWebPagesAndTheAppsOwnLinks) {
    auto& app = platform::ui::Application::shared();
    app.registerInstalledScheme("otherapp");
    // `opened`: handed to the system; `browsed`: shown in the in-app browser sheet over the
    // root screen; `deepLinked`: handed to the app's own link handling.
    struct Case {
        const char* record;
        // An empty list is a check too: that destination must receive nothing for the row.
        std::vector<std::string> opened, browsed, deepLinked;
        // True for the rows of type 2, including the two that open no URL: the click is counted
        // even when there is no usable store link.
        bool event;
    };
    const Case cases[] = {
        {R"({"actionType": 2, "title": "Zik", "appStoreLink": "https://store.example/app/1"})",
         {"https://store.example/app/1"},
         {},
         {},
         true},
        {R"({"actionType": 2, "title": "Zik"})", {}, {}, {}, true},
        {R"({"actionType": 2, "appStoreLink": "otherapp://buy"})", {}, {}, {}, true},
        {R"({"actionType": 6, "actionLink": "ozvex://promoartwork?category=Party"})",
         {},
         {},
         {"ozvex://promoartwork?category=Party"},
         false},
        {R"({"actionType": 6, "actionLink": "https://example.com/news"})",
         {},
         {"https://example.com/news"},
         {},
         false},
        {R"({"actionType": 6, "actionLink": "ozvex://wipe"})", {}, {}, {}, false},
        {R"({"actionLink": "https://example.com/sale"})", {"https://example.com/sale"}, {}, {}, false},
        {R"({"actionLink": "ozvex://rate"})", {}, {}, {"ozvex://rate"}, false},
        {R"({"actionLink": "otherapp://open"})", {}, {}, {}, false},
        {R"({"actionLink": "file:///etc/passwd"})", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        // Opened URLs must start empty for each row. The delegate and the scheme are set up again
        // after the reset, since the row depends on both.
        app.resetForTesting();
        app.setDelegate(deepLinks);
        app.registerInstalledScheme("otherapp");
        deepLinks->urls.clear();
        // A new window and root for each row, so that a sheet presented by the row before cannot
        // be taken for this one's. The sheet is looked up on this root below.
        deepLinks->window = platform::ui::Window::create(platform::ui::Rect(0, 0, 375, 667));
        auto root = platform::ui::ViewController::create();
        deepLinks->window->setRootViewController(root);
        platform::services::Browser::reset();
        std::vector<std::string> outside;
        // The callback holds a reference to this row's list, so it must not be called once the row
        // is over.
        platform::services::Browser::setRecorder([&outside](const std::string& how, const std::string& url) {
            if (how == "open") outside.push_back(url);
        });
        platform::services::AnalyticsSink::shared().clear();
        promotion(c.record)->performAction();
        // Lets dispatched work finish; the checks below read results that may arrive after
        // performAction returns.
        dispatch::settle();
        EXPECT_EQ(app.openedURLs(), c.opened) << c.record;
        // Holds no entry or one, which lets the presented sheet be compared with the expected list
        // directly.
        std::vector<std::string> sheets;
        if (auto sheet = std::dynamic_pointer_cast<platform::services::BrowserViewController>(
                root->presentedViewController()))
            sheets.push_back(sheet->url());
        EXPECT_EQ(sheets, c.browsed) << c.record;
        EXPECT_TRUE(outside.empty()) << c.record << ": nothing opens in the desktop's browser";
        EXPECT_EQ(deepLinks->urls, c.deepLinked) << c.record;
        auto events = platform::services::AnalyticsSink::shared().recordedEvents();
        // Stops the test on a wrong count, because the first event is indexed next.
        ASSERT_EQ(events.size(), c.event ? 1u : 0u) << c.record;
        if (c.event) {
            EXPECT_EQ(events[0].name, "CROSS_PROMOTION_CLICKED");
            EXPECT_EQ(events[0].attributes["PLACEMENT"], Value("Featured Banner"));
            EXPECT_EQ(events[0].attributes["INSTALLED"], Value("NO"));
            EXPECT_EQ(events[0].attributes["Launch_Number"], Value("0"));
            EXPECT_EQ(events[0].attributes.count("APP"), promotion(c.record)->title.empty() ? 0u : 1u);
        }
    }
}

TEST_F(PromotionTest, TheNodeIsReadInKeyOrderAndTheFirstPicturesComeBeforeTheCards) {
    const fs::path folder = root() / "pictures";
    fs::create_directories(folder);
    // Five different pictures, their red running from 0 to 160 in steps of 40, one for each
    // visible card.
    for (int i = 0; i < 5; ++i) {
        std::ofstream out(folder / ("p" + std::to_string(i) + ".png"), std::ios::binary);
        out << bytesOf(
            platform::graphics::ImageCodec::pngData(solidImage(8, 4, {std::uint8_t(40 * i), 0, 0})));
    }
    test_support::PackServer server(folder);
    // The manager must accept the test server's certificate before the first load, or no picture
    // would reach the cache.
    platform::net::WebImageManager::shared().setTrustedCertificateAuthorityFile(
        test_support::PackServer::caFile());

    // Keyed "b", "a", "c", with a hidden card and an element that is not a record.
    Dictionary node;
    // Inserted out of order on purpose: "b" gets p0.png and "a" gets p1.png, yet "a" must come out
    // first.
    const char* keys[] = {"b", "a", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
        node[keys[i]] = Dictionary{{"title", Value(std::string(keys[i]))},
                                   {"bgContentLink", Value(server.url("/p" + std::to_string(i) + ".png"))}};
    // Type 1 is refused by the show rule, and the text under "g" is no dictionary. Both must drop
    // out without ending the read.
    node["f"] = Dictionary{{"title", Value("hidden")}, {"actionType", Value(1)}};
    node["g"] = Value("not a record");
    database->setNode("Promotion/Promotions", node);

    // The outer optional tells whether the callback has run, the inner one whether the node
    // existed.
    std::optional<std::optional<PromotionContainer::Promotions>> got;
    // Filled inside the callback, since the later prefetch would make every picture look cached.
    std::vector<bool> cachedAtCompletion;
    PromotionContainer::shared().readOnce([&](const auto& promotions) {
        got = promotions;
        if (promotions)
            for (const auto& p : *promotions)
                cachedAtCompletion.push_back(platform::net::WebImageManager::shared().imageFromMemoryCache(
                                                 p->bgContentLink) != nullptr);
    });
    ASSERT_TRUE(runMainUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(*got);
    std::vector<std::string> titles;
    for (const auto& p : **got)
        titles.push_back(p->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The completion waits for the pictures of the first three cards in key order; the other two
    // are not in memory yet.
    EXPECT_EQ(cachedAtCompletion, (std::vector<bool>{true, true, true, false, false}));
    // Then all five are prefetched.
    EXPECT_TRUE(runMainUntil([&] {
        for (const auto& p : **got)
            if (!platform::net::WebImageManager::shared().imageFromMemoryCache(p->bgContentLink))
                return false;
        return true;
    }));

    // A missing node gives nothing; a value without records an empty list.
    for (auto [value, exists] : {std::pair{Value(), false}, std::pair{Value("text"), true}}) {
        database->setNode("Promotion/Promotions", value);
        // Without this the wait below would end at once on the answer of the previous read.
        got.reset();
        PromotionContainer::shared().readOnce([&](const auto& promotions) { got = promotions; });
        ASSERT_TRUE(runMainUntil([&] { return got.has_value(); }));
        // A null node leaves the inner optional empty; the text "text" gives a list with nothing
        // in it.
        EXPECT_EQ(got->has_value(), exists);
        if (exists) {
            EXPECT_TRUE((*got)->empty());
        }
    }
}

} // namespace
