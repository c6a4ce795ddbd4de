// Native ads bound into their view, the banner's pending requests, and the remote
// configuration's refresh and report.

#include "engagement/BannerAdManager.h"
#include "engagement/FullScreenAd.h"
#include "engagement/RemoteConfigManager.h"
#include "engagement/VRNNativeAdManager.h"
#include "platform/net/Reachability.h"
#include "platform/services/AdLoader.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/ui/Window.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tintora {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;
using platform::foundation::Dictionary;
using testing::AppHarness;

// Each row is a lower bound, not a rounding: 4.49 is nearest to 4.5 yet gets "stars_4", because
// the 4.5 picture starts at exactly 4.5. At 3.4 the name is empty, which below must mean no image
// rather than a lookup that fails loudly.
TEST(VRNNativeAdManager, StarImagesFollowTheRating) {
    for (auto [rating, name] : std::vector<std::pair<double, std::string>>{{5, "stars_5"},
                                                                           {4.5, "stars_4_5"},
                                                                           {4.49, "stars_4"},
                                                                           {4, "stars_4"},
                                                                           {3.5, "stars_3_5"},
                                                                           {3.4, ""}})
        EXPECT_EQ(VRNNativeAdManager::starImageNameForRating(rating), name) << rating;
    // The name lookup above runs without the harness; only the picture lookups need it alive.
    AppHarness h;
    EXPECT_TRUE(VRNNativeAdManager::imageForStars(4.49)) << "the packaged picture";
    EXPECT_FALSE(VRNNativeAdManager::imageForStars(3.4));
}

TEST(VRNNativeAdManager, BindsTheAdHidingMissingAssetsAndKeepsVideoMuted) {
    struct Case {
        const char* name;
        bool full, video;
    };
    // The two cases are opposites, so each optional view is checked both shown and hidden, and the
    // media view and the image view swap places between them.
    for (const Case& c : {Case{"every asset", true, false}, Case{"bare video ad", false, true}}) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        auto assets = svc::NativeAdAssets::testAd();
        if (!c.full) {
            assets.icon = nullptr;
            // A rating is still present here, but 3.4 has no star picture, so the rating view is
            // expected to hide just like the views whose asset is missing.
            assets.starRating = 3.4;
            assets.store.reset();
            assets.price.reset();
            assets.advertiser.reset();
        }
        assets.hasVideoContent = c.video;
        // The assets are static state of the loader, so they must be in place before the load
        // starts, and they outlive this test's harness.
        svc::AdLoader::setTestAssets(assets);
        auto setting = VRNNativeAdvanceAd::iniWithParentVC(nullptr);
        auto manager = VRNNativeAdManager::create();
        // Every answer is kept, so comparing with a one-element list proves both the value and
        // that the callback ran exactly once.
        std::vector<bool> answers;
        manager->loadNativeForSettingInfo(setting, [&](bool ok) { answers.push_back(ok); });
        h.settle();
        ASSERT_EQ(answers, std::vector<bool>{true});
        ASSERT_TRUE(manager->boolNAdLoaded);
        auto& view = *manager->nativeAdView;
        EXPECT_EQ(view.headlineView->text(), assets.headline);
        EXPECT_EQ(view.callToActionView->currentTitle(), assets.callToAction);
        EXPECT_FALSE(view.callToActionView->userInteractionEnabled) << "the card takes the tap";
        // One expectation covers both cases: with full true all five views must be visible, with
        // full false all five must be hidden.
        for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{
                 view.iconView, view.starRatingView, view.storeView, view.priceView, view.advertiserView})
            EXPECT_EQ(v->isHidden(), !c.full) << v->accessibilityIdentifier;
        // The video and the still image are never shown together: an ad with video uses the media
        // view, one without it uses the image view.
        EXPECT_EQ(view.mediaView->isHidden(), !c.video);
        EXPECT_EQ(view.imageView->isHidden(), c.video);
        auto video = view.nativeAd()->videoController();
        EXPECT_TRUE(video->isMuted());
        if (c.video) {
            // Unmuting first makes the check meaningful: the mute seen after play() has to come
            // from playback starting, not from the state left by binding.
            video->setMute(false);
            video->play();
            EXPECT_TRUE(video->isMuted()) << "muted again whenever it plays";
        }
    }
    // Puts the standard assets back, since the next test in this process would otherwise load the
    // bare video ad.
    svc::AdLoader::setTestAssets(svc::NativeAdAssets::testAd());
}

TEST(VRNNativeAdManager, AFailedLoadAnswersNo) {
    AppHarness h;
    auto setting = VRNNativeAdvanceAd::iniWithParentVC(nullptr);
    // The answer is set for the setting's own unit identifier and before the load, so this
    // manager's request is the one that finds no ad.
    svc::MobileAds::shared().setFill(setting->strNAdID, svc::AdFill::noFill());
    auto manager = VRNNativeAdManager::create();
    std::vector<bool> answers;
    manager->loadNativeForSettingInfo(setting, [&](bool ok) { answers.push_back(ok); });
    h.settle();
    // A failure has to be reported once with false; a callback that never ran would leave the list
    // empty and fail here too.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(manager->boolNAdLoaded);
}

// The delegate's methods are all optional to override, so an empty type is enough where a test
// only watches the banner itself.
struct NoBannerDelegate : BannerAdManagerDelegate {};

TEST(BannerAdManager, ASecondSetUpWhilePendingAsksAgainAndOnlyItsAnswerIsShown) {
    AppHarness h;
    auto window = ui::Window::create();
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    svc::MobileAds::shared().setFill("unit-banner", svc::AdFill::fill(1.0));
    auto delegate = std::make_shared<NoBannerDelegate>();
    auto manager = BannerAdManager::initWithViewController(root, delegate, "unit-banner");
    manager->setupBannerView();
    // Moves time on by less than the fill's 1.0, so the second set-up arrives while the first
    // request is still unanswered.
    h.advance(0.5);
    manager->setupBannerView();
    h.advance(2);
    // Both set-ups reach the ad service: the pending request neither swallows the second one nor
    // is reused for it.
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 2);
    // Banners are counted among the root view's subviews by identifier, so a first answer that
    // also added its view would give 2 here.
    int banners = 0;
    for (const auto& v : root->view()->subviews())
        if (v->accessibilityIdentifier == "bannerAdView") ++banners;
    EXPECT_EQ(banners, 1);
    EXPECT_TRUE(manager->isBannerAdsShowing());
}

TEST(BannerAdManager, AFailedBannerIsAskedForAgainWhenItsScreenAppearsButNotWithoutAFailure) {
    AppHarness h;
    auto window = ui::Window::create();
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    std::atomic<bool> online{true};
    // The probe captures the local flag by reference and is installed process-wide, so it has to
    // be replaced before this test returns.
    platform::net::Reachability::setDefaultProbe([&online](const std::string&) { return online.load(); });
    auto delegate = std::make_shared<NoBannerDelegate>();
    auto manager = BannerAdManager::initWithViewController(root, delegate, "unit-banner");
    // Nothing pending: the screen appearing and the connection changing ask for nothing.
    manager->bannerScreenWillAppear();
    // The connection goes away and comes back with time to be noticed each way; with no failed
    // request behind it, the count must stay at 0.
    online = false;
    h.advance(6);
    online = true;
    h.advance(6);
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 0);

    // Offline, a failed request stays pending; the screen appearing again asks once more.
    online = false;
    svc::MobileAds::shared().setFill("unit-banner", svc::AdFill::networkError());
    manager->setupBannerView();
    h.settle();
    // The pending state is what separates this half from the first: the same
    // bannerScreenWillAppear call that asked for nothing before now has a request to repeat.
    EXPECT_TRUE(manager->isPending());
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 1);
    // Only the ad service's answer changes; the probe still says offline. The second load
    // therefore comes from the screen appearing, not from a returning connection.
    svc::MobileAds::shared().setFill("unit-banner", svc::AdFill::fill());
    manager->bannerScreenWillAppear();
    h.settle();
    EXPECT_EQ(svc::MobileAds::shared().loadCount("unit-banner"), 2);
    EXPECT_TRUE(manager->isBannerAdsShowing());
    // Drops the probe that refers to this test's local flag.
    platform::net::Reachability::setDefaultProbe({});
}

TEST(RemoteConfigManager, TheRefreshAnswersWithTheNewValuesActiveAndReportsOnlyKnownKeys) {
    AppHarness h;
    auto client = svc::RemoteConfig::create();
    auto& manager = RemoteConfigManager::sharedInstance();
    // The manager is a shared instance while the client belongs to this test, so the raw pointer
    // must be taken back before the client is destroyed.
    manager.useClient(client.get());
    manager.enableWithDevMode(true);
    // The default is 0 and the fetched value 1, so a true switch can come only from the fetched
    // value being in force.
    client->setDefaults({{"admob_fullscreen_edit_to_menu", 0}});
    client->setFetcher(
        svc::RemoteConfig::answering({{"admob_fullscreen_edit_to_menu", 1}, {"service_api_key", "s3cr3t"}}));
    // The optional tells "never answered" from "answered with the switch off". The switch is read
    // inside the callback, because reading it after advance would miss a value that became active
    // too late.
    std::optional<bool> switchAtAnswer;
    manager.refreshConfig([&](bool) { switchAtAnswer = manager.shouldShowFullScreenAdForPlacement(0); });
    h.advance(1);
    ASSERT_TRUE(switchAtAnswer);
    EXPECT_TRUE(*switchAtAnswer) << "the fetched value is active when the caller hears back";
    // Both the event names and the attribute keys are searched, over all events and not just the
    // configuration report, so the unknown key cannot slip out by another event.
    for (const auto& e : h.events()) {
        EXPECT_EQ(e.name.find("service_api_key"), std::string::npos);
        EXPECT_FALSE(e.attributes.count("service_api_key")) << e.name;
    }
    EXPECT_EQ(h.eventsNamed("REMOTE_CONFIG").size(), 1u);
    // Detaches the client before it goes out of scope, as the shared manager lives on.
    manager.useClient(nullptr);
}

TEST(FullScreenAd, StartsOnceAndLoadsAgainAfterEveryDismissal) {
    AppHarness h;
    auto& ad = FullScreenAd::shared();
    // The unit identifier is read from the build settings, so the count follows whatever unit the
    // build is set up with.
    const std::string unit = svc::BuildSettings::shared().string(svc::BuildSettings::kFullScreenAdUnitID);
    ad.preStart();
    ad.preStart();
    h.settle();
    EXPECT_EQ(svc::MobileAds::shared().loadCount(unit), 1) << "a second start does nothing";
    ASSERT_TRUE(ad.interstitialAd);
    // Presenting comes first so that the dismissal ends a real showing; the dismissal then starts
    // load number 2, and a fresh ad must be held afterwards.
    ad.interstitialAd->present();
    ad.interstitialAd->dismiss();
    h.settle();
    EXPECT_EQ(svc::MobileAds::shared().loadCount(unit), 2);
    EXPECT_TRUE(ad.interstitialAd);
}

} // namespace
} // namespace tintora
