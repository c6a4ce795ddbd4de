/*
 * Checks where a player layer puts its video and which frame it shows. The geometry cases need no
 * media: they call the static rectangle calculation or set gravity on a layer without a player.
 * The last case plays a rotated file through the main loop, where rectangle and frame exist only
 * once the item is ready.
 */
#include "platform/media/PlayerLayer.h"

#include "MediaTestSupport.h"

using namespace platform::media;
using namespace media_test;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {
struct PlayerLayerTest : MainLoopTest {};
} // namespace

TEST(PlayerLayerGeometry, VideoRectFollowsTheGravity) {
    // Aspect takes the smaller scale: 375/360 makes 640 into 666.67, leaving (812 - 666.67) / 2 =
    // 72.67 above. Fill takes the larger: 812/640 makes 360 into 456.75, which overhangs by 40.875
    // on each side. A video without a size gives an empty rectangle instead of a division by zero.
    struct Case {
        Size video;
        Rect bounds;
        VideoGravity gravity;
        Rect expected;
    } cases[] = {
        {{360, 640},
         Rect(0, 0, 375, 812),
         VideoGravity::ResizeAspect,
         Rect(0, 72.6666666666666, 375, 666.666666666666)},
        {{360, 640}, Rect(0, 0, 375, 812), VideoGravity::ResizeAspectFill, Rect(-40.875, 0, 456.75, 812)},
        {{360, 640}, Rect(10, 20, 375, 812), VideoGravity::Resize, Rect(10, 20, 375, 812)},
        {{64, 48}, Rect(0, 0, 100, 100), VideoGravity::ResizeAspect, Rect(0, 12.5, 100, 75)},
        {{0, 0}, Rect(0, 0, 100, 100), VideoGravity::ResizeAspect, Rect::zero()},
    };
    for (const auto& c : cases) {
        Rect r = PlayerLayer::videoRect(c.video, c.bounds, c.gravity);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-6);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-6);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-6);
    }
}

TEST(PlayerLayerGeometry, GravityNamesRoundTripAndUnknownNamesAreRefused) {
    auto layer = PlayerLayer::create();
    for (const char* name : {PlayerLayer::gravityResize, PlayerLayer::gravityResizeAspectFill,
                             PlayerLayer::gravityResizeAspect}) {
        EXPECT_TRUE(layer->setVideoGravity(std::string(name)));
        EXPECT_EQ(layer->videoGravityName(), name);
    }
    // The loop ended on ResizeAspect, so another value is set first; a refused name that fell back
    // to ResizeAspect would then show.
    layer->setVideoGravity(VideoGravity::Resize);
    EXPECT_FALSE(layer->setVideoGravity(std::string("stretch")));
    EXPECT_EQ(layer->videoGravity(), VideoGravity::Resize);
}

TEST_F(PlayerLayerTest, ShowsTheUprightFrameOfARotatedVideoOnceReady) {
    auto layer = PlayerLayer::create(Player::create(fixture("rotated.mp4")));
    layer->setBounds(Rect(0, 0, 96, 96));
    EXPECT_FALSE(layer->isReadyForDisplay());
    // Before the item is ready its size is unknown, so there is nothing to fit.
    EXPECT_EQ(layer->videoRect(), Rect::zero());
    settle();
    ASSERT_TRUE(layer->isReadyForDisplay());
    // The scale is 96/64 = 1.5, so the width is 72 and (96 - 72) / 2 = 12 is left on each side.
    EXPECT_EQ(layer->videoRect(), Rect(12, 0, 72, 96)); // 48×64 shown, fitted
    auto frame = layer->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), 48);
    EXPECT_EQ(frame->pixelHeight(), 64);
    // The white patch is stored top-left and belongs bottom-left once the frame is turned.
    EXPECT_TRUE(looksLike(*frame, 4, 60, Tint::White));
}
