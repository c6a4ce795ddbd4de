// Deep links delivered to the running app: each host of the app's scheme and what it does,
// the query reading, promotion links without a usable value, web pages in the browser sheet
// over whatever is on top, and links of other schemes.

#include "app/PromotionLinkNotice.h"
#include "app/Rateus.h"
#include "app/VRNDeeplink.h"
#include "engagement/VornikMoreAppsViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/services/screens/MailComposeViewController.h"
#include "platform/ui/Application.h"
#include "tests/app/PeripheryTestSupport.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using namespace platform::ui;
using namespace periphery_test;
using platform::services::BrowserViewController;
using platform::services::MailComposer;
using platform::services::MailComposeViewController;
using testing::AppHarness;

// What one link did, as one line: the promotion posted, the page opened outward, the
// screen shown on top, the permission asked for; "" for nothing.
struct Effects {
    std::vector<platform::foundation::ObserverToken> tokens;
    std::string posted;
    Effects() {
        for (auto kind :
             {PromotionLinkKind::Artwork, PromotionLinkKind::CatalogueSection, PromotionLinkKind::Tintora})
            tokens.push_back(PromotionLinkNotice::observe(kind, [this](const PromotionLinkNotice& n) {
                posted += std::string(n.kind == PromotionLinkKind::Artwork            ? "artwork"
                                      : n.kind == PromotionLinkKind::CatalogueSection ? "section"
                                                                                      : "tintora") +
                          "=" + n.value;
            }));
    }
};

std::string deliver(AppHarness& h, Effects& effects, const std::string& url) {
    auto& app = Application::shared();
    const auto opened = app.openedURLs().size();
    effects.posted.clear();
    const int registrations = app.remoteNotificationRegistrations();
    app.deliverOpenURL(url);
    h.advance(1);
    std::string what = effects.posted;
    auto add = [&](const std::string& s) { what += (what.empty() ? "" : " ") + s; };
    for (auto i = opened; i < app.openedURLs().size(); ++i)
        add("open " + app.openedURLs()[i]);
    if (app.remoteNotificationRegistrations() != registrations)
        add("permission " + std::to_string(app.registeredNotificationTypes()));
    auto top = topPresented(h);
    if (auto browser = std::dynamic_pointer_cast<BrowserViewController>(top))
        add("browser " + browser->url());
    if (std::dynamic_pointer_cast<MailComposeViewController>(top)) add("composer");
    if (auto list = std::dynamic_pointer_cast<VornikMoreAppsViewController>(top))
        add(list->isLoading || !list->appsArray().empty() ? "app list" : "empty app list");
    // Back to the home screen for the next link.
    if (top && top->presentingViewController()) {
        top->dismissViewController(false);
        h.advance(1);
    }
    return what;
}

TEST(DeepLinksTest, EachLinkRunsItsHostsActionOrNothing) {
    AppHarness h;
    launchToHome(h);
    Effects effects;
    const std::string reviews = Rateus::reviewsPageURL();
    struct Case {
        const char* url;
        std::string effect;
    };
    const Case cases[] = {
        {"ozvex://rate", "open " + reviews},
        {"ozvex://rate?x=1", "open " + reviews},
        {"ozvex://contactus", "composer"},
        // The maker's app list, its lookup started.
        {"ozvex://moreapps", "app list"},
        {"ozvex://moreapps?x=1", "app list"},
        {"ozvex://notification", "permission 7"},
        {"ozvex://promoartwork?category=Summer+Sale%21", "artwork=Summer Sale!"},
        {"ozvex://promocdshop?section=a&section=b", "section=b"},
        {"ozvex://promoartwork?category=a=b=c", "artwork=a"},
        {"ozvex://promotintora", "tintora="},
        // Hosts compare exactly; unknown hosts and links without one do nothing.
        {"ozvex://RATE", ""},
        {"ozvex://MoreApps", ""},
        {"OZVEX://rate", ""},
        {"ozvex://settings", ""},
        {"ozvex://", ""},
        {"ozvex:", ""},
        // A promotion link without a usable value posts nothing.
        {"ozvex://promoartwork", ""},
        {"ozvex://promoartwork?category=%zz", ""},
        {"ozvex://promocdshop?other=1", ""},
        // Web pages open in the browser sheet; nothing else opens.
        {"https://www.newtintora.example/news", "browser https://www.newtintora.example/news"},
        {"http://example.com/a?b=c", "browser http://example.com/a?b=c"},
        {"ftp://example.com/pack.zip", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"not a link", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deliver(h, effects, c.url), c.effect) << c.url;
    // Nothing left without the user's Send.
    EXPECT_TRUE(MailComposer::composedMessages().empty());
}

TEST(DeepLinksTest, QueryReadingDecodesValuesAndKeepsTheLaterKey) {
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(VRNDeeplink::getQueryStringFrom("ozvex://promoartwork?category=Summer+Sale%21"),
              (Map{{"category", "Summer Sale!"}}));
    EXPECT_EQ(VRNDeeplink::getQueryStringFrom("ozvex://x?section=a&section=b"), (Map{{"section", "b"}}));
    EXPECT_EQ(VRNDeeplink::getQueryStringFrom("ozvex://x?a=b=c"), (Map{{"a", "b"}}));
    EXPECT_EQ(VRNDeeplink::getQueryStringFrom("ozvex://x?a=%zz&b=1"), (Map{{"b", "1"}}));
    EXPECT_EQ(VRNDeeplink::getQueryStringFrom("ozvex://x"), Map{});
    EXPECT_EQ(VRNDeeplink::getQuaryStringsFromUrl("ozvex://x?a=1&b"), (Map{{"a", "1"}, {"b", ""}}));
}

TEST(DeepLinksTest, AWebPageOpensOverTheTopMostScreenAndDoneReturnsToIt) {
    AppHarness h;
    auto home = launchToHome(h);
    // A screen presented inside a navigation controller is the top-most one.
    auto inner = ViewController::create();
    auto nav = NavigationController::create(inner);
    home->presentViewController(nav, false);
    h.advance(1);
    Application::shared().deliverOpenURL("https://www.newtintora.example/news");
    h.advance(1);
    // The navigation controller presents on behalf of its screen.
    auto browser = std::dynamic_pointer_cast<BrowserViewController>(nav->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(VRNDeeplink::sharedVRNDeeplink().rootViewController, inner);
    auto done = findView(browser->view(), BrowserViewController::kDoneTitle);
    ASSERT_NE(done, nullptr);
    tapView(h, *done);
    h.advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(topPresented(h), nav);
}

TEST(DeepLinksTest, AContactLinkReplacesTheEarlierComposerAndShowsNothingWithoutMail) {
    AppHarness h;
    launchToHome(h);
    auto& link = VRNDeeplink::sharedVRNDeeplink();
    Application::shared().deliverOpenURL("ozvex://contactus");
    h.advance(1);
    auto first = link.contactus;
    ASSERT_NE(first, nullptr);
    topPresented(h)->dismissViewController(false);
    h.advance(1);
    Application::shared().deliverOpenURL("ozvex://contactus");
    h.advance(1);
    EXPECT_NE(link.contactus, first);
    topPresented(h)->dismissViewController(false);
    h.advance(1);

    MailComposer::setCanSendMail(false);
    Application::shared().deliverOpenURL("ozvex://contactus");
    h.advance(1);
    EXPECT_EQ(topPresented(h), h.window().rootViewController());
    MailComposer::reset();
}

} // namespace
} // namespace tintora
