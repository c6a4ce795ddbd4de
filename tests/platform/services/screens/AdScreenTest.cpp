/*
 * Follows a full-screen ad from loading to dismissal through the real presenter and screen, with
 * the user interface built in memory. An ad asks the presenter held by the shared ads object to
 * show it, the presenter asks a closure for the root controller, and the delegate records what the
 * ad reports. The application and the ads object are shared, so the fixture resets both before and
 * after each test.
 */
#include "../ServicesTestSupport.h"
#include "platform/services/FullScreenPresentingAd.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/screens/AdScreenPresenter.h"
#include "platform/services/screens/AdScreenViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

using namespace platform::foundation;
using namespace platform::services;
namespace ui = platform::ui;

namespace {

class AdScreenTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ui::Application::shared().resetForTesting();
        MobileAds::shared().reset();
    }
    void TearDown() override {
        // The presenter's closure may hold the root controller of the finished test, so it is
        // dropped before the application is reset.
        MobileAds::shared().reset();
        ui::Application::shared().resetForTesting();
        ServicesTest::TearDown();
    }
    // Loading answers later, so the queues are settled before returning. The result is null if the
    // load failed, and callers have to check for that.
    std::shared_ptr<InterstitialAd> loadAd() {
        std::shared_ptr<InterstitialAd> ad;
        InterstitialAd::load("unit", AdRequest::request(),
                             [&](std::shared_ptr<InterstitialAd> a, std::optional<ServiceError>) { ad = a; });
        settle();
        return ad;
    }
    // Searches depth first, the view itself before its subviews, and returns null when no view has
    // the identifier.
    static ui::ViewPtr find(const ui::ViewPtr& view, const std::string& id) {
        if (view->accessibilityIdentifier == id) return view;
        for (const auto& sub : view->subviews())
            if (auto found = find(sub, id)) return found;
        return nullptr;
    }
};

// Records events in order, so one comparison covers which calls came, how often and in what
// sequence.
struct Delegate : FullScreenContentDelegate {
    std::vector<std::string> events;
    void adWillPresentFullScreenContent(FullScreenPresentingAd&) override { events.push_back("willPresent"); }
    void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd&, const ServiceError&) override {
        events.push_back("fail");
    }
    void adDidDismissFullScreenContent(FullScreenPresentingAd&) override { events.push_back("didDismiss"); }
};

TEST_F(AdScreenTest, TheAdScreenIsPresentedOverTheRootAndItsCloseButtonDismissesTheAd) {
    auto root = ui::ViewController::create();
    auto window = ui::Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    MobileAds::shared().setPresenter(AdScreenPresenter::presenter([root] { return root; }));

    auto ad = loadAd();
    ASSERT_TRUE(ad);
    auto delegate = std::make_shared<Delegate>();
    ad->fullScreenContentDelegate = delegate;
    ad->present();
    // The cast yields null both when nothing is presented and when the controller is of another
    // class, so one check covers both.
    auto screen = std::dynamic_pointer_cast<AdScreenViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    auto close = std::dynamic_pointer_cast<ui::Button>(find(screen->view(), "btnClosePressed"));
    ASSERT_TRUE(close);
    // Fires the button's action directly, so layout and hit testing play no part here.
    close->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(ad->isPresented());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // An exact match: a repeated dismissal or an extra failure event would break it as well.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willPresent", "didDismiss"}));
}

TEST_F(AdScreenTest, WithoutARootThePresentationFails) {
    // The closure is valid but returns null, as when no window has a root yet.
    MobileAds::shared().setPresenter(
        AdScreenPresenter::presenter([] { return std::shared_ptr<ui::ViewController>(); }));
    auto ad = loadAd();
    auto delegate = std::make_shared<Delegate>();
    ad->fullScreenContentDelegate = delegate;
    ad->present();
    // The failure arrives during present() itself, with no settling, and no willPresent event
    // comes before it.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"fail"});
}

} // namespace
