/*
 * Runs the app's launch on a clock that the cases move by hand, and checks what happens from the
 * first video to the removal of the overlay, at which time and in which order. LaunchFixture wraps
 * service hooks of the shared LaunchSequenceManager, so that a call is recorded and then passed
 * on. Two notifications go into the same list, which lets one vector comparison check the order
 * across both kinds. Hooks have to be replaced before launch() runs. Most later times are counted
 * from refreshTime, the moment the end of the first video was taken.
 */
#include "app/LaunchSequenceManager.h"
#include "app/VideoLaunchScreenVC.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/GLProgramWarmUp.h"
#include "platform/services/RemoteConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/AppHarness.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace tintora {
namespace {

namespace fs = std::filesystem;
using platform::foundation::Bundle;
using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;
using platform::foundation::RunLoop;
using platform::foundation::UserDefaults;
using platform::services::RemoteConfig;
using platform::ui::Application;
using platform::ui::DeviceProfile;
using platform::ui::ViewController;
using testing::AppHarness;

// Stands for an answer that does not come. Infinity compares equal to itself, so plain == tests
// for it here and in the case table further down.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Launches the app with the sequence's outside calls recorded, in order, together with
// the two notifications and the log lines of the sequence.
class LaunchFixture {
public:
    // The harness is built in the initializer list, so it exists before the body touches the
    // shared config and manager.
    explicit LaunchFixture(double refreshAnswerDelay, const DeviceProfile& profile = DeviceProfile::phone())
        : harness(profile) {
        auto& rc = RemoteConfig::remoteConfig();
        // The delay sets when the refresh is answered; kNever takes the fetcher without an answer,
        // so infinity is not passed on as a delay.
        rc.setFetcher(refreshAnswerDelay == kNever ? RemoteConfig::neverAnswering()
                                                   : RemoteConfig::answering({}, refreshAnswerDelay));
        auto manager = LaunchSequenceManager::shareInstance();
        auto& s = manager->services;
        // The hook is copied before it is replaced. The wrapper calls the copy; calling
        // s.refreshConfig from inside it would call the wrapper again without end. The other three
        // hooks follow the same pattern.
        auto refresh = s.refreshConfig;
        s.refreshConfig = [this, refresh](std::function<void(bool)> done) {
            record("refresh");
            // Taken before the real refresh runs, so it is the time of the call whatever the
            // refresh does next.
            refreshTime = RunLoop::main().now();
            refresh(std::move(done));
        };
        // The callback is handed on untouched, so whoever waits for the tracking answer still
        // hears it as without the recording.
        auto tracking = s.requestTrackingAuthorization;
        s.requestTrackingAuthorization = [this, tracking](std::function<void()> answered) {
            record("tracking");
            tracking(std::move(answered));
        };
        auto fullScreen = s.preStartFullScreenAd;
        s.preStartFullScreenAd = [this, fullScreen] {
            record("fullScreenAd");
            fullScreen();
        };
        auto interstitials = s.preloadInterstitialAds;
        s.preloadInterstitialAds = [this, interstitials](const std::vector<std::string>& units) {
            // The number of units becomes part of the entry: five units give "interstitials x5",
            // so the list comparison checks the count as well as the call.
            record("interstitials x" + std::to_string(units.size()));
            interstitials(units);
        };
        for (const char* name : {LaunchSequenceManager::kNotificationForLaunchScreenDismissed,
                                 LaunchSequenceManager::kNotificationForRemovedChildVCFromParentVC})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::foundation::Notification& n) { record(n.name); }));
        platform::foundation::log::setSink([this](platform::foundation::log::Level, const std::string& line) {
            // The whole line has to match, so other log output leaves the counter alone.
            if (line == LaunchSequenceManager::kAlreadyCompletedMessage) ++alreadyCompletedLogs;
        });
    }
    // The sink captures this fixture; replacing it with an empty function keeps later log lines
    // from writing into a destroyed object.
    ~LaunchFixture() { platform::foundation::log::setSink({}); }

    void launch() {
        harness.launch();
        // Holding the overlay here keeps it alive after the sequence has removed it, so cases can
        // still ask about its parent and its players.
        overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    }
    void advanceTo(double t) {
        // The target is an absolute time. One already reached does nothing: at 2.0 s,
        // advanceTo(1.5) leaves the clock where it is.
        const double now = RunLoop::main().now();
        if (t > now) harness.advance(t - now);
    }
    // Plays the first video to its end; returns when the sequence has taken the end.
    void playFirstVideo() {
        // Steps of 0.05 s keep the return close to the video's end, and 200 of them give up after
        // 10 s of the harness's time.
        for (int i = 0; i < 200 && refreshTime < 0; ++i)
            harness.advance(0.05);
        // refreshTime is still -1 if the steps ran out. A failed ASSERT leaves this helper only;
        // the calling test goes on with its next line.
        ASSERT_GE(refreshTime, 0) << "the end of the first video never started the refresh";
    }
    bool overlayShown() const {
        // Judged by the view tree, not by opacity: an overlay faded to alpha 0 still counts as
        // shown until its view is taken out of the home view.
        auto home = LaunchSequenceManager::shareInstance()->vcParent;
        return overlay && home && overlay->viewIfLoaded() &&
               overlay->viewIfLoaded()->superview() == home->view().get();
    }
    void record(const std::string& what) { calls.push_back(what); }

    AppHarness harness;
    std::vector<std::string> calls;
    std::vector<ObserverToken> tokens;
    std::shared_ptr<VideoLaunchScreenVC> overlay;
    // Negative until the refresh hook is called; playFirstVideo waits for that change.
    double refreshTime = -1;
    int alreadyCompletedLogs = 0;
};

// Compared with the whole of calls, so a missing, extra, repeated or reordered step fails the
// case.
const std::vector<std::string> kEndOfSequence = {
    "refresh",
    LaunchSequenceManager::kNotificationForLaunchScreenDismissed,
    LaunchSequenceManager::kNotificationForRemovedChildVCFromParentVC,
    "tracking",
    "fullScreenAd",
    "interstitials x5"};

TEST(LaunchSequence, HomeScreenShowsTheOverlayPlayingTheFirstVideo) {
    LaunchFixture f(3.0);
    f.launch();
    ASSERT_TRUE(f.overlay);
    EXPECT_TRUE(f.overlayShown());
    auto home = LaunchSequenceManager::shareInstance()->vcParent;
    EXPECT_EQ(home->className(), "AllProjectViewController");
    EXPECT_EQ(home->view()->subviews().back(), f.overlay->view()) << "the overlay is on top";
    EXPECT_EQ(f.overlay->parentViewController(), home.get());
    EXPECT_EQ(f.overlay->view()->frame(), home->view()->bounds());
    EXPECT_TRUE(f.overlay->prefersStatusBarHidden());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(VideoLaunchScreenVC::kShouldHideStatusBar));

    // The overlay gives out its players as weak pointers; they are locked here for the checks, and
    // a later case tests that they expire.
    auto main = f.overlay->videoPlayerMain.lock();
    auto loop = f.overlay->videoPlayerLoop.lock();
    ASSERT_TRUE(main && loop);
    EXPECT_TRUE(main->isPlayerActive);
    EXPECT_FALSE(loop->isPlayerActive);
    EXPECT_TRUE(loop->isHidden());
    EXPECT_TRUE(main->boolShouldPauseAtEnd);
    EXPECT_TRUE(main->boolDisableUserInteraction);
    EXPECT_EQ(main->avPlayerItem->status(), platform::media::PlayerItem::Status::ReadyToPlay);
    EXPECT_TRUE(f.calls.empty());
}

TEST(LaunchSequence, FirstVideoEndHandsOverToTheLoopWhileTheOverlayFades) {
    LaunchFixture f(3.0);
    f.launch();
    auto main = f.overlay->videoPlayerMain.lock();
    auto loop = f.overlay->videoPlayerLoop.lock();
    // Read from the loaded video, so the times below follow the file and not a fixed number.
    const double duration = main->avPlayerItem->duration();
    f.advanceTo(duration - 0.1);
    EXPECT_TRUE(f.calls.empty());
    f.playFirstVideo();
    EXPECT_NEAR(f.refreshTime, duration, 0.05);
    EXPECT_FALSE(loop->isHidden());
    EXPECT_FALSE(main->isPlayerActive);

    f.advanceTo(f.refreshTime + 0.25);
    // Halfway through, the alpha only has to lie between 0.2 and 0.8: this shows a fade under way
    // without tying the case to its exact curve.
    const double alpha = f.overlay->view()->presentation().alpha;
    EXPECT_GT(alpha, 0.2);
    EXPECT_LT(alpha, 0.8);
    EXPECT_FALSE(loop->isPlayerActive) << "the loop starts when the fade ends";
    f.advanceTo(f.refreshTime + 0.51);
    EXPECT_EQ(f.overlay->view()->presentation().alpha, 0);
    EXPECT_TRUE(main->isHidden());
    EXPECT_TRUE(loop->isPlayerActive);

    // The loop video starts over at its end.
    const double loopDuration = loop->avPlayerItem->duration();
    // The loop starts at the end of the fade, about 0.5 s after the refresh. One loopDuration plus
    // 0.11 s later it is about 0.11 s into its second round, hence a position below 0.2.
    f.advanceTo(f.refreshTime + 0.51 + loopDuration + 0.1);
    EXPECT_TRUE(loop->isPlayerActive);
    EXPECT_LT(loop->getCurrentTime(), 0.2);

    // A second report of the end starts no second refresh.
    LaunchSequenceManager::shareInstance()->playerReachEnd();
    // Counts one entry instead of comparing the list, because the answer at 3 s may have added the
    // later steps by now.
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "refresh"), 1);
}

// Whether a touch at the centre of the window lands in the overlay (true) or under it.
bool touchLandsOnOverlay(platform::ui::Window& window, const VideoLaunchScreenVC& overlay) {
    const auto b = window.bounds();
    auto hit = window.hitTest({b.width() / 2, b.height() / 2}, nullptr);
    // The hit may be a view nested inside the overlay, so the walk climbs the superviews. With no
    // hit the loop is skipped and the result is false.
    for (auto* v = hit.get(); v; v = v->superview())
        if (v == overlay.viewIfLoaded().get()) return true;
    return false;
}

// The overlay lifts (begins its fade, and touches reach the screen under it) at the later of
// the first video's end and the home screen being ready, with nothing waited for beyond.
TEST(LaunchSequence, OverlayLiftsAtTheLaterOfTheVideosEndAndHomeReady) {
    {
        SCOPED_TRACE("the home screen ready at launch: the overlay lifts at the video's end");
        // With no refresh answer, the lift can't be owed to one; the video's end and the home
        // screen are what is left to cause it.
        LaunchFixture f(kNever);
        f.launch();
        ASSERT_TRUE(LaunchSequenceManager::shareInstance()->isHomeScreenReady());
        auto main = f.overlay->videoPlayerMain.lock();
        const double duration = main->avPlayerItem->duration();
        f.advanceTo(duration - 0.05);
        EXPECT_FALSE(f.overlay->hasLifted());
        EXPECT_TRUE(touchLandsOnOverlay(f.harness.window(), *f.overlay));
        f.playFirstVideo();
        EXPECT_NEAR(f.refreshTime, duration, 0.05);
        EXPECT_TRUE(f.overlay->hasLifted());
        EXPECT_FALSE(touchLandsOnOverlay(f.harness.window(), *f.overlay));
    }
    {
        SCOPED_TRACE("the home screen ready after the video's end: the overlay lifts then");
        LaunchFixture f(kNever);
        f.launch();
        // A host screen of its own under a second sequence whose home is not ready yet.
        auto sequence = std::make_shared<LaunchSequenceManager>();
        sequence->services = {};
        auto host = platform::ui::make<ViewController>();
        f.harness.window().setRootViewController(host);
        sequence->presentAnimatedLaunchScreenOn(host);
        auto overlay = sequence->videoLaunchScreenVC;
        ASSERT_TRUE(overlay);
        f.harness.settle();
        // f.refreshTime is set by the shared sequence's hook and tells nothing of this second
        // sequence, so the end is read from its own overlay.
        for (int i = 0; i < 200 && !overlay->mainVideoEnded(); ++i)
            f.harness.advance(0.05);
        ASSERT_TRUE(overlay->mainVideoEnded());
        // A second is longer than the fade, so an alpha still at 1 afterwards shows that the
        // video's end alone did not start it.
        f.harness.advance(1.0);
        EXPECT_FALSE(overlay->hasLifted());
        EXPECT_EQ(overlay->view()->presentation().alpha, 1);
        EXPECT_TRUE(touchLandsOnOverlay(f.harness.window(), *overlay));

        // The checks right after this call come before the clock moves, so the lift has to happen
        // within the call itself.
        sequence->homeScreenReady();
        EXPECT_TRUE(overlay->hasLifted()) << "no wait after the later of the two";
        EXPECT_FALSE(touchLandsOnOverlay(f.harness.window(), *overlay));
        f.harness.advance(VideoLaunchScreenVC::kFadeDuration + 0.01);
        EXPECT_EQ(overlay->view()->presentation().alpha, 0);
        EXPECT_TRUE(overlay->videoPlayerLoop.lock()->isPlayerActive);
    }
}

// The editors' programs, and the effect editors' GPU kernels, start building as the overlay
// lifts (never delaying it), once, and quitting cancels the programs' warm-up.
TEST(LaunchSequence, ProgramWarmUpStartsAsTheOverlayLiftsAndQuitCancelsIt) {
    LaunchFixture f(kNever);
    std::shared_ptr<platform::gl::GLProgramWarmUp> warmUp;
    int started = 0;
    bool liftedAtStart = false;
    auto& s = LaunchSequenceManager::shareInstance()->services;
    s.warmUpPrograms = [&] {
        ++started;
        // Noted inside the hook, since after playFirstVideo returns it could no longer be told
        // which of the two came first.
        liftedAtStart = f.overlay && f.overlay->hasLifted();
        warmUp = platform::gl::GLProgramWarmUp::start([] { return nullptr; }, {});
        return warmUp;
    };
    int effectsStarted = 0;
    s.warmUpEffects = [&] { ++effectsStarted; };
    f.launch();
    // The launch alone starts neither warm-up; both counts stay 0 until the overlay lifts.
    EXPECT_EQ(started, 0);
    EXPECT_EQ(effectsStarted, 0);
    f.playFirstVideo();
    ASSERT_TRUE(warmUp);
    EXPECT_TRUE(liftedAtStart);
    EXPECT_EQ(effectsStarted, 1);
    // A direct second call has to leave both counts at 1.
    LaunchSequenceManager::shareInstance()->startProgramWarmUp();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(effectsStarted, 1);
    // Checked just before terminate(), so that the cancelling can be put down to the quit.
    EXPECT_FALSE(warmUp->isCancelled());
    Application::shared().terminate();
    EXPECT_TRUE(warmUp->isCancelled());
}

// On Linux, /proc/self/maps lists the files mapped into this process, so a loaded library shows by
// its name. If the file can't be read the text is empty and the answer is false.
bool openCvMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libopencv_core") != std::string::npos;
}
// Read while the program starts, before any case runs.
const bool g_openCvAtStart = openCvMapped();

// OpenCV (the masks' and face checks' libraries) is no part of the app's start: launching to the
// home screen loads none of it, and it is loaded in the background as the overlay lifts, so that
// the first editor opened does not wait for it either.
TEST(LaunchSequence, OpenCvLoadsAsTheOverlayLiftsNotWithTheApp) {
    EXPECT_FALSE(g_openCvAtStart) << "the app links OpenCV";
    // A library loaded by an earlier case may still be mapped, and then the checks below would say
    // nothing about this launch.
    if (openCvMapped())
        GTEST_SKIP() << "machine learning was used earlier in this process (run the case on its own)";
    LaunchFixture f(kNever);
    f.launch();
    ASSERT_TRUE(f.overlay);
    EXPECT_FALSE(openCvMapped()) << "launched, home under the overlay";
    f.playFirstVideo();
    f.harness.advance(VideoLaunchScreenVC::kFadeDuration + 0.01);
    EXPECT_TRUE(f.overlay->hasLifted());
    EXPECT_TRUE(openCvMapped()) << "loaded as the overlay lifted";
}

TEST(LaunchSequence, RefreshAnswerOrFallbackRemovesTheOverlayOnce) {
    // The overlay goes 0.2 s after the answer: 3.0 gives 3.2. An answer at 20 s comes too late, so
    // the fallback removes the overlay at 12.2 s, just as with no answer at all.
    struct Case {
        const char* what;
        double answerDelay;
        double removedAfter; // seconds after the first video's end
    } cases[] = {
        {"answer after 3 s", 3.0, 3.2},
        {"answer after the fallback", 20.0, 12.2},
        {"no answer ever", kNever, 12.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFixture f(c.answerDelay);
        f.launch();
        f.playFirstVideo();
        const double end = f.refreshTime;

        // The checks 0.01 s before and after the expected time bracket the removal: for the first
        // case, at 3.19 s the refresh is the only entry, and at 3.21 s the whole list is there.
        f.advanceTo(end + c.removedAfter - 0.01);
        EXPECT_TRUE(f.overlayShown());
        EXPECT_EQ(f.calls, std::vector<std::string>{"refresh"});

        f.advanceTo(end + c.removedAfter + 0.01);
        EXPECT_FALSE(f.overlayShown());
        EXPECT_EQ(f.overlay->parentViewController(), nullptr);
        EXPECT_EQ(f.calls, kEndOfSequence);
        EXPECT_FALSE(UserDefaults::standard().boolForKey(VideoLaunchScreenVC::kShouldHideStatusBar));
        // The fixture still holds the overlay, so an expired pointer means that the overlay gave
        // up its player, not that the overlay itself is gone.
        EXPECT_TRUE(f.overlay->videoPlayerLoop.expired()) << "the players are let go";

        // The later trigger (fallback or late answer) only logs.
        f.advanceTo(end + 25);
        EXPECT_EQ(f.calls, kEndOfSequence);
        // By 25 s both triggers have passed. In the first case the fallback comes second, in the
        // second case the answer at 20 s does, and each logs once; without an answer there is no
        // second trigger.
        EXPECT_EQ(f.alreadyCompletedLogs, c.answerDelay == kNever ? 0 : 1);
    }
}

TEST(LaunchSequence, UnplayableFirstVideoStillEndsTheSequence) {
    platform_test::TempDir folder("launch-videos");
    const fs::path& bundleDir = folder.path();
    // Only the first video is unreadable; the loop is a real copy, so what the case sees comes
    // from the first one failing.
    folder.write("splash_video_main.mp4", "not a video at all");
    fs::copy_file(Bundle::main().pathForResource("splash_video_loop", "mp4"),
                  bundleDir / "splash_video_loop.mp4", fs::copy_options::overwrite_existing);
    // Set before the launch, which creates the overlay. The inner scope then ends the fixture
    // before the bundle is set back.
    VideoLaunchScreenVC::setDefaultVideoBundle(Bundle::withPath(bundleDir));
    {
        LaunchFixture f(3.0);
        f.launch();
        ASSERT_TRUE(f.overlay);
        f.advanceTo(0.1);
        EXPECT_EQ(f.calls, std::vector<std::string>{"refresh"}) << "the failure counts as the end";
        // 3.0 s for the answer, 0.2 s until the removal and 0.01 s of margin.
        f.advanceTo(f.refreshTime + 3.21);
        EXPECT_FALSE(f.overlayShown());
        EXPECT_EQ(f.calls, kEndOfSequence);
    }
    // The setting is static and outlives the fixture; clearing it keeps later cases from looking
    // for videos in the temporary folder.
    VideoLaunchScreenVC::setDefaultVideoBundle(nullptr);
}

TEST(LaunchSequence, FirstVideoThatNeverEndsIsCoveredByTheWatchdog) {
    LaunchFixture f(1.0);
    f.launch();
    // The app goes to the background at once: the first video stays paused.
    Application::shared().enterBackground();
    f.advanceTo(LaunchSequenceManager::kFirstVideoWatchdog - 0.01);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(f.overlayShown());
    // The watchdog stands in for the video's end, so the usual times count from it: 1.0 s for the
    // answer, 0.2 s until the removal and 0.01 s of margin.
    f.advanceTo(LaunchSequenceManager::kFirstVideoWatchdog + 1.21);
    EXPECT_FALSE(f.overlayShown());
    EXPECT_EQ(f.calls, kEndOfSequence);
}

TEST(LaunchSequence, BackgroundCoversThePlayersAndResumesOnlyTheVideoOnShow) {
    LaunchFixture f(kNever);
    f.launch();
    auto main = f.overlay->videoPlayerMain.lock();
    auto loop = f.overlay->videoPlayerLoop.lock();
    auto& app = Application::shared();
    app.resignActive();
    EXPECT_FALSE(main->isPlayerActive);
    // A still picture covers the player while the app is inactive and is hidden again on return.
    ASSERT_TRUE(main->imgViewPlayerCurrentFrame);
    EXPECT_FALSE(main->imgViewPlayerCurrentFrame->isHidden());
    app.becomeActive();
    EXPECT_TRUE(main->isPlayerActive);
    EXPECT_FALSE(loop->isPlayerActive) << "the hidden loop waits for the first video's end";
    EXPECT_TRUE(main->imgViewPlayerCurrentFrame->isHidden());

    f.playFirstVideo();
    // By 0.6 s the fade is over and the loop is the video on show, so this time the return has to
    // resume the loop.
    f.advanceTo(f.refreshTime + 0.6);
    app.resignActive();
    app.becomeActive();
    EXPECT_TRUE(loop->isPlayerActive);
    EXPECT_FALSE(main->isPlayerActive) << "the finished first video is not played past its end";
}

TEST(LaunchSequence, PadUsesItsOwnScene) {
    struct Case {
        DeviceProfile profile;
        const char* scene;
    } cases[] = {{DeviceProfile::phone(), "VideoLaunchScreenVC"},
                 {DeviceProfile::pad(), "VideoLaunchScreenVC_iPad"}};
    for (const auto& c : cases) {
        // The device profile goes in when the harness is built, so each profile needs a fixture of
        // its own.
        LaunchFixture f(kNever, c.profile);
        f.launch();
        ASSERT_TRUE(f.overlay);
        EXPECT_EQ(f.overlay->storyboardIdentifier, c.scene);
    }
}

TEST(LaunchSequence, InterstitialSlotsRepeatTheNewProjectUnit) {
    auto units = LaunchSequenceManager::interstitialAdUnitIDs();
    // The same five that the sequence reports as "interstitials x5". ASSERT stops the case here on
    // another size, before the fixed indexes below are read.
    ASSERT_EQ(units.size(), 5u);
    for (const auto& u : units)
        EXPECT_FALSE(u.empty());
    EXPECT_EQ(units[3], units[4]);
    // Shows that the repeat begins at index 3; without this check, five equal units would pass
    // too.
    EXPECT_NE(units[2], units[3]);
}

} // namespace
} // namespace tintora
