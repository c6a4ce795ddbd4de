/*
 * Checks the video player views: time labels, the progress bar, tapping, the end of an item, the
 * still that covers loading, and pausing with the application. A test builds a view, gives it the
 * bundled video or a file of garbage, and then alternates settle(), which lets background loading
 * report back, with advance(), which moves time on. Calls to the owner are recorded by name, so
 * both their order and their number can be compared. Since loading runs in the background,
 * teardown waits for it before removing the folder and the base fixture's state.
 */
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/media/Asset.h"
#include "platform/media/PlayerItem.h"
#include "ui/PlayerView.h"
#include "ui/VRNBasePlayerView.h"
#include "ui/VRPlayerTimeLabel.h"
#include "ui/ViewVideoPlayer.h"

#include <filesystem>
#include <fstream>
#include <optional>

using namespace uitest;
using namespace tintora;
namespace media = platform::media;
namespace fs = std::filesystem;

namespace {

// Notes the calls in the order they arrive; tests that share the recorder between phases clear the
// list first.
struct OwnerRecorder : ViewControllerProtocol {
    std::vector<std::string> calls;
    void playerReachEnd() override { calls.push_back("playerReachEnd"); }
    void actionForPlayerReachEnd(VRNBasePlayerView&) override { calls.push_back("actionForPlayerReachEnd"); }
    void appWillResignActive() override { calls.push_back("appWillResignActive"); }
    void appDidBecomeActive() override { calls.push_back("appDidBecomeActive"); }
};

std::shared_ptr<media::Asset> launchVideo() {
    return media::Asset::create(
        platform::foundation::Bundle::main().pathForResource("splash_video_main", "mp4"));
}

class PlayerViewTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so its state outlasts what this
        // fixture builds on it.
        WidgetTest::SetUp();
        owner = std::make_shared<OwnerRecorder>();
        m_folder.emplace("player-view-test");
        scratch = m_folder->path();
    }
    void TearDown() override {
        // Background loading may still be reading a file in the folder, so it has to finish before
        // the folder is removed.
        platform::foundation::dispatch::waitForBackgroundWork();
        m_folder.reset();
        WidgetTest::TearDown();
    }
    // Does by hand what loading from a nib would do. The owner is attached after awakeFromNib(),
    // so calls made during that step do not reach the recorder.
    template <class T> std::shared_ptr<T> makePlayer() {
        auto v = make<T>(Rect(0, 0, 200, 300));
        window->addSubview(v);
        v->awakeFromNib();
        v->viewCtrlDelegate = owner;
        return v;
    }
    // Lets the item's background probing finish and its status reach the main thread.
    static void settle() { platform::foundation::dispatch::settle(); }
    std::shared_ptr<media::Asset> garbageVideo() {
        auto path = scratch / "broken.mp4";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the asset is made from it.
        std::ofstream(path, std::ios::binary) << "this is not a video, only some bytes";
        return media::Asset::create(path.string());
    }

    std::shared_ptr<OwnerRecorder> owner;
    // Optional so that TearDown can remove the folder at a chosen moment, after the background
    // work, and not when the fixture is destroyed.
    std::optional<platform_test::TempDir> m_folder;
    fs::path scratch;
};

} // namespace

TEST(VRPlayerTimeLabelTest, FormatsMinutesBelowAnHourAndHoursFromThen) {
    // The format changes at exactly 3600 seconds. Hours do not wrap at a day and may take three
    // digits: 360000 / 3600 = 100.
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {{0, "00:00"},       {59, "00:59"},      {61, "01:01"},       {3599, "59:59"},
                 {3600, "01:00:00"}, {3661, "01:01:01"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    auto label = VRPlayerTimeLabel::create();
    for (const auto& c : cases) {
        label->updateTimeLabel(c.seconds);
        EXPECT_EQ(label->text(), c.text) << c.seconds;
    }
}

TEST_F(PlayerViewTest, ProgressFillFollowsTheTimeAndIgnoresAMissingDuration) {
    auto player = makePlayer<VRNBasePlayerView>();
    auto track = View::create(Rect(10, 280, 200, 4));
    // The fill starts at 17, a width that no case expects, so the first case has to set it.
    auto fill = View::create(Rect(10, 280, 17, 4));
    auto start = VRPlayerTimeLabel::create();
    auto end = VRPlayerTimeLabel::create();
    // The list names ViewPtr because the four pointers have different types. They start invisible,
    // so the last check shows that a progress update makes them visible.
    for (auto v : std::initializer_list<ViewPtr>{track, fill, start, end}) {
        v->setAlpha(0);
        player->addSubview(v);
    }
    player->progressBackgroundView = track;
    player->progressForgroundView = fill;
    player->lblSeekTimeStart = start;
    player->lblSeekTimeEnd = end;

    // Width is current / end times the track's 200: 1.9 / 4 gives 95. Label times are cut to whole
    // seconds, so 1.9 reads "00:01".
    struct Case {
        double current, end, width;
        const char *startText, *endText;
    } cases[] = {
        {1.9, 4, 95, "00:01", "00:04"}, {4, 4, 200, "00:04", "00:04"},
        {0, 0, 0, "00:00", "00:00"}, // 0/0: the fill keeps its width
        {2, 0, 0, "00:02", "00:00"}, // no duration yet: no infinite fill
        {3, -1, 0, "00:03", ""},     // nor a negative one
        {0, 10, 0, "00:00", "00:10"},
    };
    double lastWidth = fill->frame().width();
    for (const auto& c : cases) {
        player->updateProgressWithCurrentTime(c.current, c.end);
        // Without a positive duration the fill must stay as it was, so the expected value is the
        // last measured width and not the table's: after 4/4 the case 0/0 still expects 200.
        const double expected = c.end > 0 ? c.width : lastWidth;
        EXPECT_DOUBLE_EQ(fill->frame().width(), expected) << c.current << "/" << c.end;
        EXPECT_EQ(fill->frame().x(), 10);
        EXPECT_EQ(start->text(), c.startText);
        // The end label is left unchecked for a negative duration.
        if (c.end >= 0) {
            EXPECT_EQ(end->text(), c.endText);
        }
        lastWidth = fill->frame().width();
    }
    for (auto v : std::initializer_list<ViewPtr>{track, fill, start, end})
        EXPECT_EQ(v->alpha(), 1);
}

TEST_F(PlayerViewTest, TapTogglesPlaybackUnlessDisabled) {
    auto locked = makePlayer<VRNBasePlayerView>();
    locked->boolDisableUserInteraction = true;
    tapView(*locked);
    EXPECT_FALSE(locked->isPlayerActive);
    // The players share one rectangle, so the old one is removed before the next is tapped.
    locked->removeFromSuperview();

    auto open = makePlayer<VRNBasePlayerView>();
    auto button = Button::create();
    open->addSubview(button);
    open->playButton = button;
    tapView(*open);
    EXPECT_TRUE(open->isPlayerActive);
    // The button hides while the player runs and comes back on pause.
    EXPECT_TRUE(button->isHidden());
    tapView(*open);
    EXPECT_FALSE(open->isPlayerActive);
    EXPECT_FALSE(button->isHidden());
    open->removeFromSuperview();

    auto plain = makePlayer<PlayerView>();
    tapView(*plain);
    EXPECT_TRUE(plain->isPlayerActive);
}

TEST_F(PlayerViewTest, EndOfItemStopsOnTheLastFrameOrRewinds) {
    // Two things vary: whether the view stays on the last frame or goes back to the start, and
    // whether the owner gets one call or two. The plain player view reports playerReachEnd alone.
    struct Case {
        const char* what;
        bool plainPlayerView;
        bool pauseAtEnd;
        bool atStartAfterEnd;
        std::vector<std::string> ownerCalls;
    } cases[] = {
        {"pause at end", false, true, false, {"playerReachEnd", "actionForPlayerReachEnd"}},
        {"rewind", false, false, true, {"playerReachEnd", "actionForPlayerReachEnd"}},
        {"plain player view", true, false, true, {"playerReachEnd"}},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so the calls of the previous one are dropped.
        owner->calls.clear();
        std::shared_ptr<PlayerViewBase> view;
        if (c.plainPlayerView) {
            view = makePlayer<PlayerView>();
        } else {
            // The concrete type is needed to set the flag; from then on the case works through the
            // base pointer.
            auto v = makePlayer<VRNBasePlayerView>();
            v->boolShouldPauseAtEnd = c.pauseAtEnd;
            view = v;
        }
        auto start = VRPlayerTimeLabel::create();
        view->addSubview(start);
        view->lblSeekTimeStart = start;
        view->setupWith(launchVideo(), true);
        settle();
        const double duration = view->avPlayerItem->duration();
        // A length above one second keeps duration - 0.4 positive and leaves room for a check
        // before the end.
        ASSERT_GT(duration, 1.0) << c.what;
        view->play();
        // Stops 0.4 s short of the end, where the owner must not have heard anything; the later
        // 0.9 s then carries playback 0.5 s past it.
        advance(duration - 0.4);
        EXPECT_TRUE(owner->calls.empty()) << c.what;
        // The "00:0" prefix holds while the elapsed time is below ten seconds, so a longer video
        // would need another way to build this text.
        EXPECT_EQ(start->text(), "00:0" + std::to_string(long(duration - 0.4))) << c.what;
        advance(0.9);
        settle();
        EXPECT_EQ(owner->calls, c.ownerCalls) << c.what;
        EXPECT_FALSE(view->isPlayerActive) << c.what;
        if (c.atStartAfterEnd) {
            // After a rewind both the player and the start label must be back at zero, so the
            // label can't keep the last time it showed.
            EXPECT_EQ(view->getCurrentTime(), 0) << c.what;
            EXPECT_EQ(start->text(), "00:00") << c.what;
        } else {
            EXPECT_NEAR(view->getCurrentTime(), duration, 1e-6) << c.what;
        }
        view->removeFromSuperview();
    }
}

TEST_F(PlayerViewTest, ProjectVideoPlayerTogglesWithItsButtonAndRewindsPausedAtTheEnd) {
    // Made without makePlayer(), because this test wires up the button, the overlay and the item
    // itself.
    auto v = make<ViewVideoPlayer>(Rect(0, 0, 200, 300));
    window->addSubview(v);
    v->btnPlay = platform::ui::Button::create();
    v->addSubview(v->btnPlay);
    v->viewPlayerLoadingOverlay = platform::ui::View::create(v->bounds());
    v->viewPlayerLoadingOverlay->setHidden(true);
    v->addSubview(v->viewPlayerLoadingOverlay);
    // The item has to be in place before initialize() runs below, as that is the call that gets it
    // playing.
    v->avplayerItem = media::PlayerItem::create(launchVideo());
    settle();
    const double duration = v->avplayerItem->duration();
    ASSERT_GT(duration, 1.0);

    // The owner's sequence: the loading overlay, then the player a moment later.
    v->showProgressView();
    EXPECT_FALSE(v->viewPlayerLoadingOverlay->isHidden());
    EXPECT_TRUE(v->btnPlay->isHidden());
    advance(0.001);
    v->initialize();
    advance(0.5);
    settle();
    EXPECT_TRUE(v->isPlaying);
    EXPECT_TRUE(v->viewPlayerLoadingOverlay->isHidden());
    EXPECT_FALSE(v->btnPlay->isHidden());
    // The button carries no image while playing and gets one when paused, so a null image stands
    // for the playing state in the checks below.
    EXPECT_EQ(v->btnPlay->imageForState(platform::ui::ControlStateNormal), nullptr);

    v->btnPlayPressed();
    EXPECT_FALSE(v->isPlaying);
    EXPECT_NE(v->btnPlay->imageForState(platform::ui::ControlStateNormal), nullptr) << "play.png";
    v->btnPlayPressed();
    EXPECT_TRUE(v->isPlaying);

    // Playback has already begun, so a full duration and another half second is sure to pass the
    // end.
    advance(duration + 0.5);
    settle();
    EXPECT_FALSE(v->isPlaying) << "paused at the end";
    EXPECT_NEAR(v->avPlayer->currentTime(), 0, 1e-6) << "rewound";
    EXPECT_NE(v->btnPlay->imageForState(platform::ui::ControlStateNormal), nullptr);
    v->removeFromSuperview();
}

TEST_F(PlayerViewTest, ReadyItemFadesTheLoadingStillOnce) {
    auto view = makePlayer<VRNBasePlayerView>();
    view->setupWith(launchVideo(), true);
    // The still is made before settle(), while the item has not yet reported ready.
    view->createCurrentPlayerSnapshot();
    // Held here so that its superview can still be checked after the fade has removed it.
    auto still = view->imgViewPlayerSnapshot;
    ASSERT_TRUE(still);
    EXPECT_EQ(still->superview(), window.get()) << "the still lies over the player in its superview";
    settle();
    // The item is ready by now, yet this stays false until the fade has finished: it tells that
    // the cover is gone, not what status the item has.
    EXPECT_FALSE(view->getIsPLayerItemReadyForPlay());
    EXPECT_TRUE(view->isAnimationBlockInitiated);
    // A second ready report for the same item starts no second fade.
    view->observeItemStatus(view->avPlayerItem);
    advance(0.25);
    // A quarter of a second in, the shown alpha must be somewhere in the middle; the wide bounds
    // leave room for easing. By 0.51 s the still must be gone.
    EXPECT_GT(still->presentation().alpha, 0.2);
    EXPECT_LT(still->presentation().alpha, 0.8);
    advance(0.26);
    EXPECT_TRUE(view->getIsPLayerItemReadyForPlay());
    EXPECT_EQ(still->superview(), nullptr);
}

TEST_F(PlayerViewTest, ItemThatNeverTurnsReadyDropsTheStillAfterThreeSecondsAndEnds) {
    auto view = makePlayer<VRNBasePlayerView>();
    view->setupWith(garbageVideo(), true);
    view->createCurrentPlayerSnapshot();
    auto still = view->imgViewPlayerSnapshot;
    EXPECT_EQ(still->image(), nullptr);
    EXPECT_EQ(still->backgroundColor(), Color::black()) << "no still: a black cover";
    settle();
    EXPECT_EQ(view->avPlayerItem->status(), media::PlayerItem::Status::Failed);
    // A failed item is reported like an end, so an owner waiting for the end goes on.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"playerReachEnd", "actionForPlayerReachEnd"}));
    // 2.95 s and then 0.1 s more check the three-second limit from both sides.
    advance(2.95);
    EXPECT_FALSE(view->getIsPLayerItemReadyForPlay());
    EXPECT_EQ(still->superview(), window.get());
    advance(0.1);
    // True although the item failed: the limit lifts the cover whatever the status.
    EXPECT_TRUE(view->getIsPLayerItemReadyForPlay());
    EXPECT_EQ(still->superview(), nullptr);
}

TEST_F(PlayerViewTest, PlayWhenReadyStartsAfterThreeSecondsEvenWithoutReadiness) {
    auto view = makePlayer<VRNBasePlayerView>();
    view->setupWith(garbageVideo(), true);
    settle();
    // The wait is counted from this call. The item has already failed, so no ready report can
    // start the player earlier.
    view->makePlayerActiveWhenPlayerItemReadyForPlay();
    advance(2.95);
    EXPECT_FALSE(view->isPlayerActive);
    advance(0.1);
    EXPECT_TRUE(view->isPlayerActive);
}

TEST_F(PlayerViewTest, ResigningActivePausesAndOnlyTheFullViewTellsItsOwner) {
    auto full = makePlayer<VRNBasePlayerView>();
    auto plain = makePlayer<PlayerView>();
    full->play();
    plain->play();
    // Puts the application in the active state first; the calls this causes are cleared so that
    // the list starts with the resignation.
    Application::shared().becomeActive();
    owner->calls.clear();
    Application::shared().resignActive();
    EXPECT_FALSE(full->isPlayerActive);
    EXPECT_FALSE(plain->isPlayerActive);
    // Both views paused, but a single call arrived, from the full view.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"appWillResignActive"}));
    Application::shared().becomeActive();
    EXPECT_FALSE(full->isPlayerActive) << "becoming active does not resume by itself";
    // One call for resigning plus one activation from each of the two views makes three.
    EXPECT_EQ(owner->calls.size(), 3u) << "both views report the activation";
}

TEST_F(PlayerViewTest, CurrentFrameCoverShowsAStillOfThePausedFrame) {
    auto view = makePlayer<VRNBasePlayerView>();
    view->setupWith(launchVideo(), true);
    settle();
    // The advance after the seek gives the player time to show the frame at one second before it
    // is copied.
    view->seekTime(1.0);
    advance(0.1);
    view->enableCurrenPlayerScreenShot(true);
    ASSERT_TRUE(view->imgViewPlayerCurrentFrame);
    EXPECT_FALSE(view->imgViewPlayerCurrentFrame->isHidden());
    // Checks the picture itself, since a visible cover could still hold an empty image.
    EXPECT_TRUE(isNonBlank(view->imgPlayerSnapshot));
    view->enableCurrenPlayerScreenShot(false);
    EXPECT_TRUE(view->imgViewPlayerCurrentFrame->isHidden());

    // A player made from a URL has no frame output: no still.
    view->createPlayerWithURL(launchVideo()->path(), true);
    settle();
    EXPECT_EQ(view->getAVPlayerScreenshot(), nullptr);
}
