/*
 * Checks playback from probing a file to its end or failure, on a virtual clock that moves only
 * when a test advances it, so times can be compared almost exactly. A player drives its current
 * item: the item turns ready or failed during settle(), and from then on loop.advance() moves its
 * time, fires time observers and posts the end notification. Tests register their observers before
 * the step that should set them off. Pictures are asked for separately and have to match the
 * item's time.
 */
#include "platform/media/Player.h"

#include "platform/foundation/NotificationCenter.h"

#include "MediaTestSupport.h"
#include "tests/support/platform/TempDir.h"

#include <filesystem>
#include <vector>

using namespace platform::media;
using namespace media_test;
using platform::foundation::Notification;
using platform::foundation::NotificationCenter;

namespace {

// Counts the end and failure notifications of one item.
struct ItemWatch {
    // The callbacks capture this, so a watch has to stay at the address where it was built.
    int ends = 0;
    int failures = 0;
    std::string failureMessage;
    platform::foundation::ObserverToken endToken, failToken;
    explicit ItemWatch(const PlayerItem* item) {
        endToken = NotificationCenter::defaultCenter().addObserver(
            PlayerItem::didPlayToEndTimeNotification, item, [this](const Notification&) { ++ends; });
        failToken = NotificationCenter::defaultCenter().addObserver(
            PlayerItem::failedToPlayToEndTimeNotification, item, [this](const Notification& n) {
                ++failures;
                // Looks for the key first, because at() throws on a missing one; a failure without
                // an error then leaves an empty message.
                failureMessage = n.userInfo.count(PlayerItem::failedToPlayToEndTimeErrorKey)
                                     ? n.userInfo.at(PlayerItem::failedToPlayToEndTimeErrorKey).toString()
                                     : "";
            });
    }
};

struct PlayerTest : MainLoopTest {
    // Creates a player and lets the probe finish, so callers start at time 0 with the duration
    // known. The check is an EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    std::shared_ptr<Player> readyPlayer(const std::string& name = "clip.mp4") {
        auto player = Player::create(fixture(name));
        settle();
        EXPECT_EQ(player->currentItem()->status(), PlayerItem::Status::ReadyToPlay);
        return player;
    }
};

} // namespace

TEST_F(PlayerTest, ItemTurnsReadyAfterProbingAndAnnouncesItOnce) {
    auto item = PlayerItem::create(fixture("clip.mp4"));
    int changes = 0;
    // Registered before settle(), since the change is posted while the probe's result is
    // delivered.
    auto token = NotificationCenter::defaultCenter().addObserver(PlayerItem::statusDidChangeNotification,
                                                                 item.get(), [&](const Notification&) {
                                                                     EXPECT_TRUE(loop.isMainThread());
                                                                     ++changes;
                                                                 });
    EXPECT_EQ(item->status(), PlayerItem::Status::Unknown);
    // The length isn't known before the probe and reads as 0 until then.
    EXPECT_EQ(item->duration(), 0);
    settle();
    EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(item->duration(), 1.0, 0.02);
    EXPECT_EQ(item->presentationSize(), (platform::graphics::Size{64, 48}));
}

TEST_F(PlayerTest, PlayingReachesTheEndOnTheClockAndAnnouncesItExactlyOnce) {
    auto player = readyPlayer();
    ItemWatch watch(player->currentItem().get());
    double duration = player->currentItem()->duration();
    player->play();
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    // Stops a tenth short of the end, so the next advance shows that the announcement comes at the
    // end itself and not before.
    loop.advance(duration - 0.1);
    EXPECT_NEAR(player->currentTime(), duration - 0.1, 1e-9);
    EXPECT_EQ(watch.ends, 0);
    loop.advance(0.1);
    EXPECT_EQ(watch.ends, 1);
    // Time stays at the duration however far the clock runs on, and the rate drops to 0 by itself.
    loop.advance(5.0);
    EXPECT_EQ(watch.ends, 1);
    EXPECT_DOUBLE_EQ(player->currentTime(), duration);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(watch.failures, 0);

    // Playing again at the end stays there without a second announcement.
    player->play();
    loop.advance(1.0);
    EXPECT_EQ(watch.ends, 1);
}

TEST_F(PlayerTest, PlayBeforeReadyWaitsAndTheClockStartsWhenTheItemIsReady) {
    auto player = Player::create(fixture("clip.mp4"));
    player->play();
    // The wish to play is remembered while the item is still being probed, and settle() turns it
    // into playback without a second play().
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate);
    EXPECT_EQ(player->currentTime(), 0);
    settle();
    EXPECT_EQ(player->currentTime(), 0) << "the clock starts when the item is ready";
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    loop.advance(0.25);
    EXPECT_NEAR(player->currentTime(), 0.25, 1e-9);
}

TEST_F(PlayerTest, LoopsBySeekingToZeroAtTheEnd) {
    auto player = readyPlayer();
    double duration = player->currentItem()->duration();
    int ends = 0;
    // The handler seeks and plays from inside the end notification, so the player has to allow
    // being restarted while it is still announcing the end.
    auto token = NotificationCenter::defaultCenter().addObserver(
        PlayerItem::didPlayToEndTimeNotification, player->currentItem().get(), [&](const Notification&) {
            ++ends;
            player->seek(0, true);
            player->play();
        });
    player->play();
    // With a 1 s clip this is one advance of 3.5 s, which has to stop at each end on the way:
    // three ends, then 0.5 s into the fourth pass. The tight tolerance below shows that no time is
    // lost at the restarts.
    loop.advance(duration * 3 + 0.5);
    EXPECT_EQ(ends, 3);
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);
    EXPECT_EQ(player->rate(), 1.0);
}

TEST_F(PlayerTest, PeriodicObserverTicksAtTheIntervalAndStopsWhenRemoved) {
    auto player = readyPlayer();
    std::vector<double> ticks;
    auto token = player->addPeriodicTimeObserver(0.25, [&](double t) { ticks.push_back(t); });
    player->play();
    // Ticks fall at 0, 0.25 and 0.5; the next would be at 0.75.
    loop.advance(0.6);
    // A tick when playback starts, then one per interval of item time.
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_NEAR(ticks[0], 0.0, 1e-9);
    EXPECT_NEAR(ticks[1], 0.25, 1e-9);
    EXPECT_NEAR(ticks[2], 0.5, 1e-9);

    player->removeTimeObserver(token);
    // Carries the item to 0.9, past the tick due at 0.75, so a removed observer that still ran
    // would be noticed.
    loop.advance(0.3);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(PlayerTest, ObserversFollowTheRateAndBoundariesFireWhenCrossed) {
    auto player = readyPlayer();
    ItemWatch watch(player->currentItem().get());
    std::vector<double> ticks;
    int crossings = 0;
    // The returned tokens are dropped here, and both observers keep running all the same.
    player->addPeriodicTimeObserver(0.2, [&](double t) { ticks.push_back(t); });
    // 7.0 lies beyond the clip's end, so only the boundary at 0.5 can be crossed.
    player->addBoundaryTimeObserver({0.5, 7.0}, [&] { ++crossings; });
    // Setting a rate above zero starts playback without play().
    player->setRate(2.0);
    loop.advance(0.2); // 0.4 s of item time
    EXPECT_NEAR(player->currentTime(), 0.4, 1e-9);
    EXPECT_EQ(crossings, 0);
    // At twice the speed this adds 0.1 s of item time and reaches the boundary at exactly 0.5.
    loop.advance(0.05);
    EXPECT_EQ(crossings, 1);
    loop.advance(0.25); // reaches the 1 s end at twice the speed
    EXPECT_EQ(watch.ends, 1);
    EXPECT_EQ(crossings, 1);
    // Ticks at 0, 0.2, 0.4, 0.6 and 0.8 are required; whether one more comes at the very end is
    // left open.
    EXPECT_GE(ticks.size(), 5u);
    // The interval counts item time, so the third tick is at 0.4 although only 0.2 s passed on the
    // clock.
    EXPECT_NEAR(ticks[2], 0.4, 1e-9);
}

TEST_F(PlayerTest, PauseStopsTimeAndPlayResumesFromThere) {
    auto player = readyPlayer();
    ItemWatch watch(player->currentItem().get());
    double duration = player->currentItem()->duration();
    player->play();
    loop.advance(0.3);
    player->pause();
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Paused);
    // Much longer than the clip, so an end still scheduled from before the pause would go off
    // here.
    loop.advance(10.0);
    EXPECT_NEAR(player->currentTime(), 0.3, 1e-9);
    EXPECT_EQ(watch.ends, 0);
    player->play();
    // Runs to 0.01 s before the end, counting from the paused position; the next 0.02 s crosses
    // it.
    loop.advance(duration - 0.3 - 0.01);
    EXPECT_EQ(watch.ends, 0);
    loop.advance(0.02);
    EXPECT_EQ(watch.ends, 1);
}

TEST_F(PlayerTest, ExactSeekLandsOnTheTimeAndShowsThatFrame) {
    auto player = readyPlayer();
    std::vector<bool> completions;
    player->seek(0.2, true, [&](bool finished) { completions.push_back(finished); });
    // Replaces the seek to 0.2 before that one has completed. Its completion still runs, with
    // false, so each caller hears back.
    player->seek(0.6, true, [&](bool finished) { completions.push_back(finished); });
    // The time jumps at once, though the completions are still to come.
    EXPECT_NEAR(player->currentTime(), 0.6, 1e-12);
    EXPECT_TRUE(completions.empty()) << "completions come on a later turn";
    settle();
    EXPECT_EQ(completions, (std::vector<bool>{false, true})); // the first seek was interrupted
    auto blue = player->currentFrameImage();
    ASSERT_TRUE(blue);
    EXPECT_TRUE(looksLike(*blue, 32, 24, Tint::Blue));
    EXPECT_EQ(player->currentFrameImage(), blue) << "an unchanged frame is served from the cache";

    // Without the exact flag a seek may stop at a keyframe, but the clip has one at 0, so the
    // picture is the first frame either way.
    player->seek(0.0); // plain seek back to the start
    auto red = player->currentFrameImage();
    ASSERT_TRUE(red);
    EXPECT_TRUE(looksLike(*red, 32, 24, Tint::Red));
    // A target past the end is clamped to the duration.
    player->seek(99.0, true);
    EXPECT_DOUBLE_EQ(player->currentTime(), player->currentItem()->duration());
}

TEST_F(PlayerTest, FramesFollowForwardPlayback) {
    auto player = readyPlayer();
    player->play();
    std::vector<bool> red;
    // Looks at the times 0.0 to 0.8 in steps of 0.1. The first five fall in the red half, and the
    // sixth, at 0.5, is the first blue one.
    for (int i = 0; i < 9; ++i) {
        auto frame = player->currentFrameImage();
        ASSERT_TRUE(frame);
        red.push_back(looksLike(*frame, 10, 10, Tint::Red));
        loop.advance(0.1);
    }
    EXPECT_EQ(red, (std::vector<bool>{true, true, true, true, true, false, false, false, false}));
}

TEST_F(PlayerTest, BrokenOrMissingFilesFailTheItemAndAnnounceTheFailure) {
    for (const char* name : {"corrupt.mp4", "truncated.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        auto player = Player::create(fixture(name));
        // Set up before settle(), which is when the failure gets announced.
        ItemWatch watch(player->currentItem().get());
        player->play();
        settle();
        // Gives a failed item time to move or to post an end, neither of which may happen.
        loop.advance(5.0);
        const auto& item = player->currentItem();
        EXPECT_EQ(item->status(), PlayerItem::Status::Failed);
        ASSERT_TRUE(item->error());
        EXPECT_EQ(watch.failures, 1);
        // The notification carries the same error that the item keeps.
        EXPECT_EQ(watch.failureMessage, item->error()->message);
        EXPECT_EQ(watch.ends, 0);
        EXPECT_EQ(player->currentTime(), 0);
        EXPECT_FALSE(player->currentFrameImage());
    }
}

TEST_F(PlayerTest, AFileThatVanishesAfterReadinessFailsTheItemWhenItsPicturesAreAsked) {
    platform_test::TempDir dir("media-player-vanish-test");
    auto path = dir / "clip.mp4";
    std::filesystem::copy_file(fixture("clip.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    auto player = Player::create(path.string());
    settle();
    ASSERT_EQ(player->currentItem()->status(), PlayerItem::Status::ReadyToPlay);
    ItemWatch watch(player->currentItem().get());
    // Removed after the item is ready but before any picture was asked for, so the first request
    // finds no file to decode from.
    std::filesystem::remove_all(dir.path());
    player->play();
    // The request only returns an empty picture; the item turns Failed in the settle() further
    // down.
    EXPECT_FALSE(player->currentFrameImage());
    EXPECT_EQ(watch.failures, 0) << "reported on the next turn, not from inside the frame request";
    settle();
    EXPECT_EQ(player->currentItem()->status(), PlayerItem::Status::Failed);
    EXPECT_EQ(player->currentItem()->error()->code, MediaError::Code::FileNotFound);
    EXPECT_EQ(watch.failures, 1);
    // Longer than the clip, so a player that kept running after the failure would post an end.
    loop.advance(2.0);
    EXPECT_EQ(watch.ends, 0);
    EXPECT_FALSE(player->currentFrameImage());
}

TEST_F(PlayerTest, AttachingAnAlreadyFailedItemStillAnnouncesTheFailure) {
    auto item = PlayerItem::create(fixture("corrupt.mp4"));
    // Lets the item fail before there is a player or a watch, so the one failure counted below can
    // only come from attaching it.
    settle();
    ASSERT_EQ(item->status(), PlayerItem::Status::Failed);
    ItemWatch watch(item.get());
    auto player = Player::create(item);
    settle();
    EXPECT_EQ(watch.failures, 1);
}

TEST_F(PlayerTest, ReplacingTheItemKeepsEachItemsPosition) {
    auto player = readyPlayer();
    auto first = player->currentItem();
    player->play();
    loop.advance(0.4);
    auto second = PlayerItem::create(fixture("clip.mp4"));
    // The first item keeps its 0.4 s while the player goes to the new item at 0. The player is
    // still playing, so the second item starts once settle() has made it ready, without another
    // play().
    player->replaceCurrentItem(second);
    EXPECT_NEAR(first->currentTime(), 0.4, 1e-9);
    EXPECT_EQ(player->currentTime(), 0);
    settle();
    loop.advance(0.3);
    EXPECT_NEAR(second->currentTime(), 0.3, 1e-9);
    EXPECT_NEAR(first->currentTime(), 0.4, 1e-9);

    // Dropping the player leaves the item where it was.
    player.reset();
    loop.advance(1.0);
    EXPECT_NEAR(second->currentTime(), 0.3, 1e-9);
}

TEST_F(PlayerTest, VolumeIsClampedAndMutingIsKept) {
    // A player without an item still keeps its settings and answers with an empty picture.
    auto player = Player::create();
    player->setVolume(1.5f);
    EXPECT_EQ(player->volume(), 1.0f);
    player->setVolume(-0.2f);
    EXPECT_EQ(player->volume(), 0.0f);
    player->setVolume(0.4f);
    // Values between 0 and 1 are kept as they are; only those outside are clamped.
    EXPECT_EQ(player->volume(), 0.4f);
    player->setMuted(true);
    EXPECT_TRUE(player->isMuted());
    // A negative rate becomes 0, so it pauses instead of playing backwards.
    player->setRate(-1.0); // no reverse playback
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(player->currentFrameImage());
}

TEST_F(PlayerTest, LaunchVideosArePlayablePortraitClipsOfTheExpectedLength) {
    struct Case {
        const char* name;
        double duration;
    } cases[] = {{"splash_video_main.mp4", 2.5}, {"splash_video_loop.mp4", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = launchVideo(c.name);
        // The limit is 300 KiB, which is 307200 bytes.
        EXPECT_LT(std::filesystem::file_size(path), 300u * 1024);
        auto player = Player::create(path);
        settle();
        ASSERT_EQ(player->currentItem()->status(), PlayerItem::Status::ReadyToPlay);
        ItemWatch watch(player->currentItem().get());
        EXPECT_NEAR(player->currentItem()->duration(), c.duration, 0.05);
        EXPECT_EQ(player->currentItem()->presentationSize(), (platform::graphics::Size{360, 640}));
        EXPECT_EQ(player->currentItem()->asset()->audioTrackCount(), 0);
        player->play();
        // Going 0.1 s further covers the 0.05 s by which the real length may differ, so the end is
        // certain to be reached.
        loop.advance(c.duration + 0.1);
        EXPECT_EQ(watch.ends, 1);
        // After the end the last picture is still there to show.
        auto frame = player->currentFrameImage();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelWidth(), 360);
    }
}

// A player of an asset whose first picture was made ready shows that picture and plays on
// from the decoder that made it.
TEST_F(PlayerTest, PreparedFirstPictureIsShownAndPlaybackGoesOnFromIt) {
    auto asset = Asset::create(fixture("clip.mp4"));
    // Comes before the load, because the picture is made ready during it.
    asset->preparePlayback();
    asset->loadValuesAsynchronously({Asset::keyPlayable}, nullptr);
    settle();
    // The item shares the asset that was already loaded, so the player can take over the prepared
    // picture.
    auto player = Player::create(PlayerItem::create(asset));
    settle();
    ASSERT_EQ(player->currentItem()->status(), PlayerItem::Status::ReadyToPlay);
    auto first = player->currentFrameImage();
    ASSERT_TRUE(first);
    EXPECT_TRUE(looksLike(*first, 32, 24, Tint::Red));
    EXPECT_FALSE(asset->takePreparedPicture()) << "the player took it";
    player->play();
    // 0.7 s lies in the blue half, so a player stuck on the prepared picture would still show red.
    loop.advance(0.7);
    auto later = player->currentFrameImage();
    ASSERT_TRUE(later);
    EXPECT_TRUE(looksLike(*later, 32, 24, Tint::Blue));
}
