/*
 * Drives the interstitial manager, the editors' way back to the menu and the banner manager
 * against the ad service, with time moved by hand through AppHarness. Each case builds the harness
 * first and then an AdsScreen, which gives the ads a window to appear over. Fills are set before
 * the load they are meant to affect, and settle() lets requested ads arrive before a show is
 * tried. The managers and the ad service are shared objects, so the expected counts rely on a
 * fresh harness for each case.
 */
#include "engagement/BannerAdManager.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "platform/net/Reachability.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/screens/AdScreenPresenter.h"
#include "platform/services/screens/AdScreenViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "routing/EditorExit.h"
#include "tests/support/AppHarness.h"

#include <atomic>
#include <gtest/gtest.h>

namespace tintora {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;
using testing::AppHarness;

// A key window with a plain root screen and the ad presenter installed as the app installs
// it, over the key window's top screen.
struct AdsScreen {
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    AdsScreen() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The presenter gets a lookup instead of a fixed controller, so the root is read from
        // whichever window is key when the lookup runs. The lambda captures nothing and so cannot
        // outlive anything in this struct; without a key window it answers null.
        svc::MobileAds::shared().setPresenter(
            svc::AdScreenPresenter::presenter([]() -> std::shared_ptr<ui::ViewController> {
                auto* key = ui::Application::shared().keyWindow();
                return key ? key->rootViewController() : nullptr;
            }));
    }
};

const char* const kAdsProjectUnit = "unit-project";

// The ad screen on top of the key window, if any.
std::shared_ptr<svc::AdScreenViewController> interstitialScreen() {
    // Follows the chain of presented controllers from the root to its end. The cast gives null
    // when the topmost screen is not an ad, and also when there is no key window, so null means no
    // ad on top.
    auto* key = ui::Application::shared().keyWindow();
    auto top = key ? key->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return std::dynamic_pointer_cast<svc::AdScreenViewController>(top);
}

// A shown ad answers true after half a second, while a refused one answers false within the call
// itself. Only the case with nothing loaded asks for the unit again; a refusal by the limit costs
// no load.
TEST(InterstitialManager, ShowsALoadedAdOnlyUnderTheLimitAndAnswersExactlyOnce) {
    enum class Setup { Loaded, NoneLoaded, LimitZero, LimitReached };
    struct Case {
        const char* name;
        Setup setup;
        bool shown;
        int extraLoads; // loads of the unit asked by the call
    };
    const Case cases[] = {
        {"loaded", Setup::Loaded, true, 0},
        {"none loaded", Setup::NoneLoaded, false, 1},
        {"ads off for the run", Setup::LimitZero, false, 0},
        {"limit reached", Setup::LimitReached, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        AdsScreen screen;
        auto& manager = InterstitialManager::sharedInstance();
        // A limit of 1 leaves room for exactly one show, so the limit-reached case can use it up
        // below. A limit of 0 refuses even though an ad is loaded.
        manager.setMaximumInterstitialLimit(c.setup == Setup::LimitZero ? 0 : 1);
        // Set ahead of the preload, so the first load already comes back without an ad.
        if (c.setup == Setup::NoneLoaded)
            svc::MobileAds::shared().setFill(kAdsProjectUnit, svc::AdFill::noFill());
        // The unit under test sits in slot 1. A lookup that wrongly fell back to slot 0 would find
        // the other unit.
        manager.preloadInterstitialAds({"unit-back", kAdsProjectUnit});
        h.settle();
        if (c.setup == Setup::LimitReached) {
            // Uses up the limit of 1. The show is counted at once, before its delayed answer, and
            // the ad is then dismissed so that the refusal below comes from the limit and not from
            // an ad still on screen.
            manager.showPreloadedInterstitialForAdUnitID(kAdsProjectUnit, {});
            ASSERT_EQ(manager.presentedCount(), 1);
            svc::MobileAds::shared().presentedAd()->dismiss();
        }
        // Read after the set-up, so the preload and the earlier show of the limit-reached case
        // stay out of the differences checked below.
        const int loadsBefore = svc::MobileAds::shared().loadCount(kAdsProjectUnit);
        const long presentedBefore = manager.presentedCount();

        std::vector<bool> answers;
        manager.showPreloadedInterstitialForAdUnitID(kAdsProjectUnit,
                                                     [&](bool ok) { answers.push_back(ok); });
        if (c.shown) {
            EXPECT_TRUE(answers.empty()) << "the answer waits half a second";
            auto adScreen = interstitialScreen();
            ASSERT_TRUE(adScreen);
            EXPECT_EQ(adScreen->view()->window(), screen.window.get());
            EXPECT_TRUE(manager.isInterstitialShowing());
            // 0.49 and then 0.02 seconds make 0.51, which brackets the half-second delay from both
            // sides.
            h.advance(0.49);
            EXPECT_TRUE(answers.empty());
            h.advance(0.02);
        }
        // The refused cases reach this line without the clock having moved, which proves that
        // their answer came from within the call.
        EXPECT_EQ(answers, std::vector<bool>{c.shown});
        // Five more seconds would bring out a second, late answer. The shown ad stays open all
        // this time, so no reload is expected for it either.
        h.advance(5);
        EXPECT_EQ(answers.size(), 1u) << "exactly once";
        EXPECT_EQ(manager.presentedCount(), presentedBefore + (c.shown ? 1 : 0));
        EXPECT_EQ(svc::MobileAds::shared().loadCount(kAdsProjectUnit), loadsBefore + c.extraLoads);
        if (!c.shown) {
            EXPECT_EQ(interstitialScreen(), nullptr);
        }
    }
}

// The limit of 3 leaves room for both shows of the unit, so nothing here is refused because of the
// count.
TEST(InterstitialManager, ClosingTheAdScreenEndsTheShowingStateAndAUsedAdIsLoadedAgain) {
    AppHarness h;
    AdsScreen screen;
    auto& manager = InterstitialManager::sharedInstance();
    manager.setMaximumInterstitialLimit(3);
    manager.preloadInterstitialAds({kAdsProjectUnit});
    h.settle();
    manager.showPreloadedInterstitialForAdUnitID(kAdsProjectUnit, {});
    auto adScreen = interstitialScreen();
    ASSERT_TRUE(adScreen);
    adScreen->btnClosePressed();
    EXPECT_FALSE(manager.isInterstitialShowing());
    // The spent ad's unit is asked for again as soon as it is closed, so the next call shows
    // the new one.
    EXPECT_EQ(svc::MobileAds::shared().loadCount(kAdsProjectUnit), 2);
    // The load count rises when the ad is asked for; the ad itself only arrives here, and the next
    // show needs it.
    h.settle();
    EXPECT_EQ(interstitialScreen(), nullptr);
    std::vector<bool> answers;
    manager.showPreloadedInterstitialForAdUnitID(kAdsProjectUnit, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    h.advance(0.5);
    EXPECT_EQ(answers, (std::vector<bool>{true}));

    // A unit not in the list: no at once, and the unit is loaded into slot 0.
    manager.showPreloadedInterstitialForAdUnitID("unit-unknown", [&](bool ok) { answers.push_back(ok); });
    // The answers already hold the true of the second show, so only the last one belongs to this
    // call.
    EXPECT_EQ(answers.back(), false);
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-unknown"), 1);
}

// Keeps the view and the host of each call at the same index, so the size of either list is the
// number of announcements.
struct RecordingBannerDelegate : BannerAdManagerDelegate {
    std::vector<std::shared_ptr<ui::View>> banners;
    std::vector<std::shared_ptr<ui::ViewController>> hosts;
    void bannerAdLoaded(const std::shared_ptr<ui::View>& view,
                        const std::shared_ptr<ui::ViewController>& presented) override {
        banners.push_back(view);
        hosts.push_back(presented);
    }
};

// The photo and collage editors' way back to the menu: the back-to-menu ad where the remote
// configuration switches it on, and the way back exactly once, shown or not.
TEST(EditorExit, BackToMenuShowsItsAdOnlyWhereSwitchedOnAndLeavesExactlyOnce) {
    // Has to be the unit that backToMenu shows. With another one the switched-on case would find
    // no ad and leave at once.
    const char* const unit = "tintora-ads/interstitial-editor-back";
    struct Case {
        const char* name;
        int switched;
        bool filled, shown;
    };
    for (const Case& c : {Case{"switched off", 0, true, false}, Case{"switched on", 1, true, true},
                          Case{"switched on, no ad", 1, false, false}}) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        AdsScreen screen;
        auto config = svc::RemoteConfig::create();
        config->setDefaults({{"admob_fullscreen_edit_to_menu", platform::foundation::Value(c.switched)}});
        auto& remote = RemoteConfigManager::sharedInstance();
        // The shared manager holds a plain pointer, while the config lives only for this round of
        // the loop. The old pointer is kept so that it can be put back.
        auto* previous = remote.remoteConfig;
        remote.remoteConfig = config.get();
        auto& manager = InterstitialManager::sharedInstance();
        manager.setMaximumInterstitialLimit(1);
        if (!c.filled) svc::MobileAds::shared().setFill(unit, svc::AdFill::noFill());
        manager.preloadInterstitialAds({unit});
        h.settle();

        int left = 0;
        EditorExit::backToMenu([&] { ++left; });
        if (c.shown) {
            EXPECT_TRUE(interstitialScreen());
            EXPECT_EQ(left, 0) << "the way back waits for the ad's answer";
            h.advance(0.51);
        } else {
            EXPECT_EQ(interstitialScreen(), nullptr);
        }
        // Without an ad the clock has not moved since the call, so the way back was taken at once.
        EXPECT_EQ(left, 1);
        h.advance(5);
        EXPECT_EQ(left, 1) << "exactly once";
        // Put back before config is destroyed at the end of the round. The checks above are all
        // EXPECTs, so a failed one still gets here.
        remote.remoteConfig = previous;
    }
}

TEST(BannerAdManager, PutsTheBannerAtTheBottomCentreLiftedOnANotchedDevice) {
    struct Case {
        ui::DeviceProfile profile;
        double expectedY; // of a 50-pt banner in a full-screen view
    };
    // The banner's top edge is the screen height less its own 50 points: 667 - 50 = 617. On the
    // notched profile it is lifted by a further 34: 844 - 50 - 34 = 760.
    const Case cases[] = {{ui::DeviceProfile::phone(), 667 - 50},
                          {ui::DeviceProfile::notch(), 844 - 50 - 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile.name);
        AppHarness h(c.profile);
        AdsScreen screen;
        screen.window->setSafeAreaInsets(c.profile.safeAreaInsets);
        auto delegate = std::make_shared<RecordingBannerDelegate>();
        auto manager = BannerAdManager::initWithViewController(screen.root, delegate, "unit-banner");
        manager->setupBannerView();
        EXPECT_EQ(manager->bannerView(), nullptr) << "not before the ad arrives";
        h.settle();
        auto banner = manager->bannerView();
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->superview(), screen.root->view().get());
        const auto frame = banner->frame();
        EXPECT_DOUBLE_EQ(frame.size.width, c.profile.screenSize.width);
        EXPECT_DOUBLE_EQ(frame.size.height, 50);
        EXPECT_DOUBLE_EQ(frame.origin.x, 0);
        EXPECT_DOUBLE_EQ(frame.origin.y, c.expectedY);
        ASSERT_EQ(delegate->banners.size(), 1u);
        EXPECT_EQ(delegate->banners[0], banner);
        EXPECT_EQ(delegate->hosts[0], screen.root);

        // Set up again while shown: nothing new is asked for.
        manager->setupBannerView();
        h.settle();
        EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 1);
        // Removal both clears the manager's banner and takes the view out of its parent. The local
        // pointer keeps the view alive, so its missing parent can still be checked.
        manager->removeBannerScreen();
        EXPECT_EQ(manager->bannerView(), nullptr);
        EXPECT_EQ(banner->superview(), nullptr);
    }
}

TEST(BannerAdManager, AFailedBannerIsAskedForAgainWhenTheConnectionComesBack) {
    AppHarness h;
    AdsScreen screen;
    std::atomic<bool> online{false};
    // The probe reads the local flag by reference, so it must not stay installed after this test
    // returns.
    platform::net::Reachability::setDefaultProbe([&online](const std::string&) { return online.load(); });
    svc::MobileAds::shared().setFill("unit-banner", svc::AdFill::networkError());
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto manager = BannerAdManager::initWithViewController(screen.root, delegate, "unit-banner");
    manager->setupBannerView();
    h.settle();
    EXPECT_TRUE(manager->isPending());
    EXPECT_EQ(manager->bannerView(), nullptr);

    // The network could fill the request again from here on, but the probe still says offline. Six
    // seconds without a new load show that the connection starts the retry, not the passing of
    // time.
    svc::MobileAds::shared().setFill("unit-banner", svc::AdFill::fill());
    h.advance(6);
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 1) << "still offline";
    online = true;
    h.advance(6);
    // One failed load and one retry make 2; the banner arrives within the same advance.
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 2);
    EXPECT_TRUE(manager->bannerView());
    EXPECT_FALSE(manager->isPending());
    EXPECT_EQ(delegate->banners.size(), 1u);
    // Takes out the probe that refers to the local flag before that flag goes away.
    platform::net::Reachability::setDefaultProbe({});
}

} // namespace
} // namespace tintora
