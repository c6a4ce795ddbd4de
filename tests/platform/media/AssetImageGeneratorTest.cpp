/*
 * Checks stills taken from short fixture clips: which frame a requested time gives, how large the
 * picture is, which way up it stands and how failures are reported. Most cases share the fixture's
 * generator on clip.mp4, made afresh for each test, and change its public settings before asking
 * for a picture. Synchronous requests return at once with the picture, while the asynchronous case
 * needs settle() before its results can be compared.
 */
#include "platform/media/AssetImageGenerator.h"

#include "MediaTestSupport.h"

#include <vector>

using namespace platform::media;
using namespace media_test;

namespace {
struct AssetImageGeneratorTest : MainLoopTest {
    std::shared_ptr<AssetImageGenerator> clip =
        AssetImageGenerator::create(Asset::create(fixture("clip.mp4")));
    // With both tolerances at zero the generator has to decode up to the frame on show at the
    // requested time instead of stopping at a nearby keyframe.
    void exact() { clip->requestedTimeToleranceBefore = clip->requestedTimeToleranceAfter = 0; }
};
} // namespace

TEST_F(AssetImageGeneratorTest, ExactStillsAtTheStartAndTheMiddleShowTheirFrames) {
    exact();
    // The frames lie 0.1 s apart, so 0.74 falls in the one that began at 0.7. Times outside the
    // clip are clamped: 5.0 gives the last frame at 0.9 and -1.0 the first.
    struct Case {
        double time;
        double shown;
        Tint tint;
    } cases[] = {{0.0, 0.0, Tint::Red}, {0.5, 0.5, Tint::Blue}, {0.74, 0.7, Tint::Blue},
                 {0.3, 0.3, Tint::Red}, {5.0, 0.9, Tint::Blue}, {-1.0, 0.0, Tint::Red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Starts at a value no frame can have, so a call that leaves it unset fails the
        // comparison.
        double actual = -1;
        MediaError error;
        auto image = clip->copyImageAtTime(c.time, &actual, &error);
        ASSERT_TRUE(image) << error.message;
        EXPECT_EQ(image->pixelWidth(), 64);
        EXPECT_EQ(image->pixelHeight(), 48);
        EXPECT_NEAR(actual, c.shown, 1e-6);
        EXPECT_TRUE(looksLike(*image, 32, 24, c.tint));
        // The corner is checked as well as the middle, to catch a picture that is only partly
        // filled.
        EXPECT_TRUE(looksLike(*image, 0, 0, c.tint));
    }
}

TEST_F(AssetImageGeneratorTest, DefaultTolerancesStopAtTheKeyframeBefore) {
    double actual = -1;
    auto image = clip->copyImageAtTime(0.7, &actual);
    ASSERT_TRUE(image);
    EXPECT_EQ(actual, 0.0); // the clip's only keyframe
    // Red although 0.7 s lies in the blue half, so the picture really is the keyframe and not just
    // labelled with its time.
    EXPECT_TRUE(looksLike(*image, 32, 24, Tint::Red));
}

TEST_F(AssetImageGeneratorTest, MaximumSizeBoundsTheStillKeepingItsAspect) {
    // A zero leaves that side unbounded: {0, 12} scales 64×48 by 12/48 to 16×12. A bound larger
    // than the picture doesn't enlarge it.
    struct Case {
        platform::graphics::Size max;
        int w, h;
    } cases[] = {{{32, 32}, 32, 24}, {{0, 12}, 16, 12}, {{1000, 1000}, 64, 48}, {{0, 0}, 64, 48}};
    for (const auto& c : cases) {
        clip->maximumSize = c.max;
        auto image = clip->copyImageAtTime(0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.w);
        EXPECT_EQ(image->pixelHeight(), c.h);
    }
}

TEST_F(AssetImageGeneratorTest, AppliesTheTrackRotationOnlyWhenAsked) {
    auto generator = AssetImageGenerator::create(Asset::create(fixture("rotated.mp4")));
    auto stored = generator->copyImageAtTime(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pixelWidth(), 64);
    EXPECT_TRUE(looksLike(*stored, 4, 4, Tint::White));
    EXPECT_TRUE(looksLike(*stored, 60, 44, Tint::Green));

    generator->appliesPreferredTrackTransform = true;
    // The bound applies to the turned picture: 64×48 stands upright as 48×64, and a width of 24
    // halves that to 24×32.
    generator->maximumSize = {24, 0};
    auto upright = generator->copyImageAtTime(0);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->pixelWidth(), 24);
    EXPECT_EQ(upright->pixelHeight(), 32);
    EXPECT_TRUE(looksLike(*upright, 2, 29, Tint::White)); // bottom-left
    // The stored bottom-right corner ends up top-right after the turn.
    EXPECT_TRUE(looksLike(*upright, 21, 2, Tint::Green));
}

TEST_F(AssetImageGeneratorTest, BrokenFilesGiveAnErrorAndNoImage) {
    for (const char* name : {"corrupt.mp4", "truncated.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        auto generator = AssetImageGenerator::create(Asset::create(fixture(name)));
        MediaError error;
        // The generator is created even for a bad file; the failure shows only when a picture is
        // asked for. The actual time may be passed as null.
        EXPECT_FALSE(generator->copyImageAtTime(0, nullptr, &error));
        EXPECT_FALSE(error.message.empty());
    }
}

TEST_F(AssetImageGeneratorTest, AsynchronousStillsArriveInOrderOnTheMainQueue) {
    exact();
    std::vector<std::pair<double, bool>> got;
    clip->generateImagesAsynchronously({0.0, 0.6}, [&](double requested, platform::graphics::ImagePtr image,
                                                       double actual, std::optional<MediaError> error) {
        EXPECT_TRUE(loop.isMainThread());
        EXPECT_FALSE(error);
        ASSERT_TRUE(image);
        EXPECT_NEAR(actual, requested, 1e-6);
        got.push_back({requested, looksLike(*image, 32, 24, requested < 0.5 ? Tint::Red : Tint::Blue)});
    });
    // The callback writes to locals by reference, so the requests have to finish before the test
    // returns.
    settle();
    EXPECT_EQ(got, (std::vector<std::pair<double, bool>>{{0.0, true}, {0.6, true}}));
}
