/*
 * Drives the ad classes with fills set per ad unit on the shared MobileAds object, and checks what
 * callers and delegates hear. A load call only starts the work; its answer comes when the test
 * moves time on with advance or settle. Delegates record their callbacks as strings, which lets
 * one comparison check both the calls and their order. The shared object outlives a single test,
 * so the fixture resets it before and after each one.
 */
#include "platform/services/MobileAds.h"
#include "ServicesTestSupport.h"
#include "platform/services/AdLoader.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/NativeAd.h"

using namespace platform::foundation;
using namespace platform::services;

namespace {

class MobileAdsTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        MobileAds::shared().reset();
        // Set again for each test because BannerAndNativeLoadsTellTheirDelegates replaces these
        // assets with an altered copy.
        AdLoader::setTestAssets(NativeAdAssets::testAd());
    }
    void TearDown() override {
        MobileAds::shared().reset();
        ServicesTest::TearDown();
    }
};

// Keeps full-screen callbacks in arrival order; a failure carries its code, so a test can tell
// which error was reported.
struct RecordingDelegate : FullScreenContentDelegate {
    std::vector<std::string> events;
    void adDidRecordImpression(FullScreenPresentingAd&) override { events.push_back("impression"); }
    void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd&,
                                                      const ServiceError& e) override {
        events.push_back("fail:" + std::to_string(e.code));
    }
    void adWillPresentFullScreenContent(FullScreenPresentingAd&) override { events.push_back("willPresent"); }
    void adWillDismissFullScreenContent(FullScreenPresentingAd&) override { events.push_back("willDismiss"); }
    void adDidDismissFullScreenContent(FullScreenPresentingAd&) override { events.push_back("didDismiss"); }
};

TEST_F(MobileAdsTest, LoadsAnswerByTheUnitsFillAfterItsDelay) {
    auto& ads = MobileAds::shared();
    ads.setFill("late", AdFill::fill(2.5));
    ads.setFill("empty", AdFill::noFill());
    ads.setFill("offline", AdFill::networkError());

    std::map<std::string, std::optional<ServiceError>> answers;
    std::map<std::string, bool> gotAd;
    // The callback runs after the loop has moved on, so it captures its own string copy of the
    // unit; the maps are captured by reference and outlive the calls to advance.
    for (const char* unit : {"late", "empty", "offline", "default", ""})
        InterstitialAd::load(
            unit, AdRequest::request(),
            [&, unit = std::string(unit)](std::shared_ptr<InterstitialAd> ad, std::optional<ServiceError> e) {
                answers[unit] = e;
                gotAd[unit] = ad != nullptr;
                if (ad) {
                    EXPECT_EQ(ad->adUnitID(), unit);
                }
            });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    // Moving time by zero still delivers the answers that have no delay: no fill, network error,
    // the unit without a configured fill, and the empty unit's invalid request. Only the unit with
    // the 2.5-second delay is left.
    advance(0);
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_TRUE(gotAd["default"]);
    EXPECT_EQ(answers["empty"]->code, MobileAds::kErrorNoFill);
    EXPECT_EQ(answers["offline"]->code, MobileAds::kErrorNetwork);
    EXPECT_EQ(answers[""]->code, MobileAds::kErrorInvalidRequest);
    // The two steps straddle the delay: 2.4 seconds is just short of 2.5, and 2.6 is past it. The
    // check between them uses count because operator[] would add the key it looks for.
    advance(2.4);
    EXPECT_FALSE(answers.count("late"));
    advance(0.2);
    EXPECT_TRUE(gotAd["late"]);
    EXPECT_EQ(ads.loadCount("late"), 1);
    EXPECT_EQ(ads.loadLog().size(), 4u) << "an empty unit is not a load";
}

TEST_F(MobileAdsTest, FullScreenDelegateHearsPresentAndDismissInOrderAndAnAdIsUsedOnce) {
    std::shared_ptr<AppOpenAd> ad;
    AppOpenAd::load("open", AdRequest::request(), AppOpenAd::Orientation::Portrait,
                    [&](std::shared_ptr<AppOpenAd> a, std::optional<ServiceError>) { ad = a; });
    settle();
    ASSERT_TRUE(ad);
    auto delegate = std::make_shared<RecordingDelegate>();
    ad->fullScreenContentDelegate = delegate;

    ad->present();
    EXPECT_TRUE(ad->isPresented());
    EXPECT_EQ(MobileAds::shared().presentedAd(), ad);
    MobileAds::shared().presentedAd()->dismiss();
    EXPECT_EQ(MobileAds::shared().presentedAd(), nullptr);
    // The ad was dismissed, yet presenting it again only adds a failure to the events: no second
    // willPresent or impression.
    ad->present();
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"willPresent", "impression", "willDismiss", "didDismiss",
                                        "fail:" + std::to_string(MobileAds::kErrorAdAlreadyUsed)}));
}

TEST_F(MobileAdsTest, APresenterThatCannotShowTheAdFailsThePresentation) {
    std::vector<std::shared_ptr<InterstitialAd>> loaded;
    for (int i = 0; i < 2; ++i)
        InterstitialAd::load(
            "unit", AdRequest::request(),
            [&](std::shared_ptr<InterstitialAd> a, std::optional<ServiceError>) { loaded.push_back(a); });
    settle();
    ASSERT_EQ(loaded.size(), 2u);
    auto delegate = std::make_shared<RecordingDelegate>();
    loaded[0]->fullScreenContentDelegate = delegate;
    // The presenter passed here is asked to show the ad, and its false means failure. That failure
    // is the only event, so willPresent must not be sent before the presenter has agreed.
    loaded[0]->present([](const std::shared_ptr<FullScreenPresentingAd>&) { return false; });
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"fail:" + std::to_string(MobileAds::kErrorPresentationFailed)}));
    EXPECT_FALSE(loaded[0]->isPresented());

    int shown = 0;
    // Counts the call and returns true in one expression, as ++shown is at least 1. It refers to a
    // local variable, so it must not run after the test body ends.
    MobileAds::shared().setPresenter(
        [&](const std::shared_ptr<FullScreenPresentingAd>&) { return ++shown > 0; });
    loaded[1]->fullScreenContentDelegate = delegate;
    loaded[1]->present();
    EXPECT_EQ(shown, 1) << "the host's presenter shows it";
    EXPECT_TRUE(loaded[1]->isPresented());
}

TEST_F(MobileAdsTest, BannerAndNativeLoadsTellTheirDelegates) {
    struct BannerDelegate : BannerViewDelegate {
        std::vector<std::string> events;
        void bannerViewDidReceiveAd(BannerView&) override { events.push_back("received"); }
        void bannerViewDidFailToReceiveAdWithError(BannerView&, const ServiceError&) override {
            events.push_back("failed");
        }
    };
    auto bannerDelegate = std::make_shared<BannerDelegate>();
    auto banner = BannerView::create(AdSize::currentOrientationAnchoredAdaptiveBanner(375));
    EXPECT_EQ(banner->adSize(), (AdSize{375, 50}));
    EXPECT_EQ(AdSize::currentOrientationAnchoredAdaptiveBanner(768).height, 90);
    banner->adUnitID = "banner";
    banner->delegate = bannerDelegate;
    MobileAds::shared().setFill("banner", AdFill::noFill(1));
    banner->loadRequest(AdRequest::request());
    EXPECT_TRUE(banner->isLoading());
    advance(1);
    // The fill is switched only after the first answer has come, so the one-second load fails and
    // the next one succeeds. The same view must be able to load again after a failure.
    MobileAds::shared().setFill("banner", AdFill::fill());
    banner->loadRequest(AdRequest::request());
    settle();
    EXPECT_EQ(bannerDelegate->events, (std::vector<std::string>{"failed", "received"}));
    EXPECT_TRUE(banner->hasAd());

    struct NativeDelegate : AdLoaderDelegate {
        std::shared_ptr<NativeAd> ad;
        std::vector<std::string> events;
        void adLoaderDidReceiveNativeAd(AdLoader&, const std::shared_ptr<NativeAd>& a) override {
            ad = a;
            events.push_back("ad");
        }
        void adLoaderDidFailToReceiveAdWithError(AdLoader&, const ServiceError&) override {
            events.push_back("failed");
        }
        void adLoaderDidFinishLoading(AdLoader&) override { events.push_back("finished"); }
    };
    auto assets = NativeAdAssets::testAd();
    // Removing the rating from this copy lets the check below show that an absent optional asset
    // stays absent in the loaded ad.
    assets.starRating.reset();
    assets.hasVideoContent = true;
    AdLoader::setTestAssets(assets);
    auto nativeDelegate = std::make_shared<NativeDelegate>();
    auto loader = AdLoader::create("native", AdLoader::VideoOptions{true, true});
    loader->delegate = nativeDelegate;
    loader->loadRequest(AdRequest::request());
    settle();
    EXPECT_EQ(nativeDelegate->events, (std::vector<std::string>{"ad", "finished"}));
    ASSERT_TRUE(nativeDelegate->ad);
    EXPECT_FALSE(nativeDelegate->ad->assets().starRating);
    EXPECT_TRUE(nativeDelegate->ad->hasVideoContent());
    EXPECT_TRUE(nativeDelegate->ad->videoController()->isMuted()) << "the video starts muted";
}

TEST_F(MobileAdsTest, AVideoControllerReportsPlaybackAndMuteChanges) {
    struct Delegate : VideoControllerDelegate {
        std::vector<std::string> events;
        // Mutes from inside the play callback, so the controller must cope with being called while
        // it is still reporting. "play" is pushed first, which puts "mute" after it.
        void videoControllerDidPlayVideo(VideoController& c) override {
            events.push_back("play");
            c.setMute(true);
        }
        void videoControllerDidMuteVideo(VideoController&) override { events.push_back("mute"); }
        void videoControllerDidUnmuteVideo(VideoController&) override { events.push_back("unmute"); }
        void videoControllerDidEndVideoPlayback(VideoController&) override { events.push_back("end"); }
    };
    auto delegate = std::make_shared<Delegate>();
    VideoController controller(false);
    controller.delegate = delegate;
    controller.play();
    // The first play gave play, mute; this call gives unmute; the second play gives play, mute
    // again; endPlayback gives end. Play is reported again even though no end came between.
    controller.setMute(false);
    controller.play();
    controller.endPlayback();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"play", "mute", "unmute", "play", "mute", "end"}));
}

TEST_F(MobileAdsTest, StartCompletesOnTheMainQueueAndKeepsTheTestDevices) {
    auto& ads = MobileAds::shared();
    bool done = false;
    ads.start([&] { done = true; });
    // The started flag is set inside the call, while the completion waits for the run loop to
    // turn.
    EXPECT_TRUE(ads.isStarted());
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
    ads.setTestDeviceIdentifiers({"Simulator", "0123456789abcdef0123456789abcdef"});
    EXPECT_EQ(ads.testDeviceIdentifiers().size(), 2u);
}

} // namespace
