/*
 * Checks what an asset reports about a media file, and when it finds out. Creating one opens
 * nothing; the first question about its facts, or an asynchronous load, probes the file, and the
 * answers are then kept. Several cases depend on that order, asking before and after the probe or
 * removing the file in between. Bad sources still give an asset, which carries an error in place
 * of facts.
 */
#include "platform/media/Asset.h"

#include "MediaTestSupport.h"
#include "tests/support/platform/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform::media;
using namespace media_test;
namespace fs = std::filesystem;

namespace {
struct AssetTest : MainLoopTest {};
} // namespace

TEST_F(AssetTest, ReportsTheFixtureClipsFacts) {
    auto asset = Asset::create(fixture("clip.mp4"));
    // The length gets a tolerance, while the counts and sizes below have to match exactly.
    EXPECT_NEAR(asset->duration(), 1.0, 0.02);
    EXPECT_EQ(asset->videoTrackCount(), 1);
    EXPECT_EQ(asset->audioTrackCount(), 1);
    EXPECT_EQ(asset->trackCount(), 2);
    EXPECT_EQ(asset->naturalSize(), (platform::graphics::Size{64, 48}));
    EXPECT_EQ(asset->preferredRotation(), 0);
    EXPECT_TRUE(asset->preferredTransform().isIdentity());
    EXPECT_TRUE(asset->isPlayable());
    EXPECT_TRUE(asset->isReadable());
    EXPECT_FALSE(asset->error());
}

TEST_F(AssetTest, RotatedVideoKeepsItsNaturalSizeAndTurnsThroughItsPreferredTransform) {
    auto asset = Asset::create(fixture("rotated.mp4"));
    EXPECT_EQ(asset->naturalSize(), (platform::graphics::Size{64, 48}));
    // The natural size stays as stored; only the rotation and the transform say how the picture is
    // shown.
    EXPECT_EQ(asset->preferredRotation(), 270);
    // The transform also moves the turned picture back to the origin. It maps (x, y) to (y, 64 -
    // x), so 64×48 lands on (0, 0) with size 48×64, without negative coordinates.
    auto shown = asset->preferredTransform().apply(platform::graphics::Rect(0, 0, 64, 48));
    EXPECT_EQ(shown, platform::graphics::Rect(0, 0, 48, 64));
    // The stored top-left corner is shown bottom-left: a quarter turn counter-clockwise.
    auto corner = asset->preferredTransform().apply(platform::graphics::Point{0, 0});
    EXPECT_EQ(corner, (platform::graphics::Point{0, 64}));
}

TEST_F(AssetTest, UnusableFilesLoadWithAnErrorInsteadOfFacts) {
    // truncated.mp4 is the one source that is readable and still fails, because its trouble shows
    // only in decoding. In the last URL the word after the two slashes stands where a host
    // belongs, so it isn't a local path.
    struct Case {
        std::string source;
        MediaError::Code code;
        bool readable;
    } cases[] = {
        {fixture("missing.mp4"), MediaError::Code::FileNotFound, false},
        {fixture("corrupt.mp4"), MediaError::Code::Unreadable, false},
        {fixture("truncated.mp4"), MediaError::Code::DecodeFailed, true},
        {"https://example.com/video.mp4", MediaError::Code::UnsupportedURL, false},
        {"file://relative/path.mp4", MediaError::Code::UnsupportedURL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto asset = Asset::create(c.source);
        // Asked without a load or settle() before it, so the question itself has to do the
        // probing.
        EXPECT_FALSE(asset->isPlayable());
        EXPECT_EQ(asset->isReadable(), c.readable);
        ASSERT_TRUE(asset->error());
        EXPECT_EQ(asset->error()->code, c.code);
        EXPECT_EQ(asset->error()->message.find(c.source), std::string::npos) << "no paths in messages";
        MediaError e;
        // A duration that can't be found is a failed key, but "not playable" is a proper answer,
        // so keyPlayable below counts as loaded.
        EXPECT_EQ(asset->statusOfValue(Asset::keyDuration, &e), Asset::KeyValueStatus::Failed);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(asset->statusOfValue(Asset::keyPlayable), Asset::KeyValueStatus::Loaded);
    }
}

TEST_F(AssetTest, LoadsAsynchronouslyAndCompletesOnTheMainQueue) {
    auto asset = Asset::create(fixture("clip.mp4"));
    // Asking for a key's status doesn't start a load, unlike asking for the value.
    EXPECT_EQ(asset->statusOfValue(Asset::keyDuration), Asset::KeyValueStatus::Unknown);
    int completions = 0;
    bool onMain = false;
    asset->loadValuesAsynchronously({Asset::keyDuration, Asset::keyTracks}, [&] {
        ++completions;
        onMain = loop.isMainThread();
    });
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(asset->statusOfValue(Asset::keyDuration), Asset::KeyValueStatus::Loaded);
    // A name that is no key fails instead of staying Unknown.
    EXPECT_EQ(asset->statusOfValue("nonsense"), Asset::KeyValueStatus::Failed);

    // Loaded already: the completion still comes on a later turn, never inside the call.
    asset->loadValuesAsynchronously({Asset::keyDuration}, [&] { ++completions; });
    // Compared before settle(), so a completion run inside the call would already show as 2.
    EXPECT_EQ(completions, 1);
    settle();
    EXPECT_EQ(completions, 2);
}

TEST_F(AssetTest, FileURLsWithEscapesNameTheSameFile) {
    platform_test::TempDir folder("media-asset-url-test");
    const fs::path& dir = folder.path();
    // The name holds a space and a literal percent sign, so the escapes have to be decoded exactly
    // once: %20 to a space and %25 to a percent sign.
    fs::path copy = dir / "my clip%.mp4";
    fs::copy_file(fixture("clip.mp4"), copy, fs::copy_options::overwrite_existing);
    // The folder goes in unescaped, so its path must hold no percent sign of its own.
    auto asset = Asset::create("file://" + dir.string() + "/my%20clip%25.mp4");
    EXPECT_EQ(asset->path(), copy.string());
    EXPECT_TRUE(asset->isPlayable());
    // The way back: url() has to escape the name again so that a new asset finds the same file.
    EXPECT_EQ(Asset::create(asset->url())->path(), copy.string());
}

TEST_F(AssetTest, UsabilityAnswersReadablePlayableComposableAndExportable) {
    platform_test::TempDir folder("media-asset-usable-test");
    // A clip whose file went away after it was probed: its facts stay, it cannot be handed on.
    const fs::path gone = folder.path() / "gone.mp4";
    fs::copy_file(fixture("clip.mp4"), gone);
    auto goneAsset = Asset::create(gone.string());
    // This question is what probes the file, so it has to come before the removal; afterwards
    // there would be no facts to keep.
    ASSERT_TRUE(goneAsset->isPlayable());
    fs::remove(gone);

    // The last row differs from the first only in exportable, the one answer here that needs the
    // file to exist still. The truncated clip is readable but fails the other three.
    struct Case {
        std::shared_ptr<Asset> asset;
        bool readable, playable, composable, exportable;
    } cases[] = {
        {Asset::create(fixture("clip.mp4")), true, true, true, true},
        {Asset::create(fixture("rotated.mp4")), true, true, true, true},
        {Asset::create(fixture("truncated.mp4")), true, false, false, false},
        {Asset::create(fixture("corrupt.mp4")), false, false, false, false},
        {goneAsset, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset->path());
        EXPECT_EQ(c.asset->isReadable(), c.readable);
        EXPECT_EQ(c.asset->isPlayable(), c.playable);
        EXPECT_EQ(c.asset->isComposable(), c.composable);
        EXPECT_EQ(c.asset->isExportable(), c.exportable);
    }
}

namespace {
// Linux lists the files mapped into a process in /proc/self/maps, so a shared library shows there
// by name whether it was linked or loaded later.
bool videoLibrariesMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libavformat") != std::string::npos;
}
// Read while the program starts, before any case runs.
const bool g_videoLibrariesAtStart = videoLibrariesMapped();
} // namespace

// The video libraries are not part of the program's start: they come with the first media
// file opened, and then work as linked ones would.
TEST_F(AssetTest, VideoLibrariesLoadWithTheFirstMediaFileOpened) {
    EXPECT_FALSE(g_videoLibrariesAtStart) << "the media module links the video libraries";
    // Once loaded, the libraries stay mapped, so after another case has opened a file this one can
    // no longer see the moment they arrive.
    if (videoLibrariesMapped())
        GTEST_SKIP() << "a media file was opened earlier in this process (run the case on its own)";
    auto asset = Asset::create(fixture("clip.mp4"));
    EXPECT_FALSE(videoLibrariesMapped()) << "making an asset opens nothing";
    // The first question opens the file, and that brings the libraries in.
    EXPECT_TRUE(asset->isPlayable());
    EXPECT_TRUE(videoLibrariesMapped());
    EXPECT_DOUBLE_EQ(asset->duration(), 1.0);
}

TEST_F(AssetTest, PreparedPlaybackKeepsTheFirstPictureForOneTaker) {
    auto prepared = Asset::create(fixture("clip.mp4"));
    // Has to be called before the load, which is when the picture gets made.
    prepared->preparePlayback();
    EXPECT_FALSE(prepared->takePreparedPicture()) << "nothing before loading";
    auto plain = Asset::create(fixture("clip.mp4"));
    auto broken = Asset::create(fixture("corrupt.mp4"));
    broken->preparePlayback();
    // Three assets take the same load: one prepared, one not asked to prepare and one prepared on
    // a corrupt file. Only the first may end up with a picture. A null completion is accepted.
    for (auto& asset : {prepared, plain, broken})
        asset->loadValuesAsynchronously({Asset::keyPlayable}, nullptr);
    settle();

    auto picture = prepared->takePreparedPicture();
    // The decoder comes along with the picture, so that the taker can go on decoding from there.
    ASSERT_TRUE(picture && picture->decoder && picture->image);
    EXPECT_EQ(picture->time, 0);
    EXPECT_EQ(picture->image->pixelWidth(), 64);
    EXPECT_TRUE(looksLike(*picture->image, 32, 24, Tint::Red));
    EXPECT_FALSE(prepared->takePreparedPicture()) << "taken once";
    // Taking the picture away leaves the asset's facts untouched.
    EXPECT_TRUE(prepared->isPlayable());

    EXPECT_FALSE(plain->takePreparedPicture()) << "kept only when asked for";
    EXPECT_FALSE(broken->takePreparedPicture());
    EXPECT_FALSE(broken->isPlayable());
}
