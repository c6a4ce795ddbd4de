/*
 * Checks how a layer lends drawables and publishes frames, how a display link ticks, what device
 * objects do when there is no device, and how one shader source is split into named functions. The
 * layer tests follow one path: bounds and scale give the drawable size, nextDrawable lends a
 * texture, a pass draws into it, and presenting makes it the last presented image. The display
 * link test drives the main run loop on a virtual clock, so its tick counts are exact.
 */
#include "GpuFixture.h"

#include "platform/gpu/DisplayLink.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/TextureStatistics.h"

namespace gputest {

using platform::foundation::RunLoop;
using platform::graphics::Rect;
using platform::graphics::Size;

class LayerTest : public GpuFixture {};

TEST_F(LayerTest, DrawableSizeFollowsBoundsAndScale) {
    auto layer = MetalLayer::create();
    layer->setDevice(device);
    layer->setBounds(Rect(0, 0, 375, 200.5));
    layer->setContentsScale(3);
    EXPECT_EQ(layer->drawableSize(), (Size{1125, 602})); // 601.5 rounds up
    // A size set by hand holds until the scale changes; then bounds times scale applies again, 375
    // * 2 = 750 by 200.5 * 2 = 401.
    layer->setDrawableSize({10, 10});
    EXPECT_EQ(layer->drawableSize(), (Size{10, 10}));
    layer->setContentsScale(2); // a scale change recomputes it
    EXPECT_EQ(layer->drawableSize(), (Size{750, 401}));
    auto d = layer->nextDrawable();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->texture()->width(), 750);
    EXPECT_EQ(d->texture()->height(), 401);
    EXPECT_EQ(d->texture()->pixelFormat(), PixelFormat::BGRA8Unorm);

    layer->setBounds(Rect(0, 0, 0, 100));
    EXPECT_FALSE(layer->nextDrawable()); // empty: the frame is skipped
}

TEST_F(LayerTest, PresentAtCommitPublishesTheImage) {
    auto layer = MetalLayer::create();
    layer->setDevice(device);
    layer->setBounds(Rect(0, 0, 3, 2));
    layer->setContentsScale(2);
    int presented = 0;
    layer->setPresentedHandler([&]() { ++presented; });
    auto d = layer->nextDrawable();
    ASSERT_TRUE(d);
    // Bounds of 3x2 at scale 2 make a 6x4 drawable, so the source maps pixel for pixel and the
    // bytes can be compared exactly.
    auto pixels = opaquePixels(6, 4);
    auto src = texture(6, 4, pixels);
    auto cb = queue->commandBuffer();
    encodeCopy(cb, src, d->texture(), 1.0f);
    cb->presentDrawable(d);
    EXPECT_FALSE(layer->lastPresentedImage()); // not before the commit
    cb->commit();
    ASSERT_TRUE(layer->lastPresentedImage());
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(layer->lastPresentedImage()->scale(), 2.0);
    EXPECT_EQ(layer->lastPresentedImage()->size(), (Size{3, 2}));
    EXPECT_TRUE(layer->lastPresentedImage()->pixels() == pixels);
    // The commit has already presented this drawable, so a second present must not call the
    // handler again.
    d->present(); // once only
    EXPECT_EQ(presented, 1);
}

TEST_F(LayerTest, AShownFrameIsReadBackBeforeItsTextureIsDrawnAgain) {
    auto layer = MetalLayer::create();
    layer->setDevice(device);
    layer->setBounds(Rect(0, 0, 3, 2));
    // Draws and presents one frame. The lambda returns a value, so it uses EXPECT_TRUE and hands
    // back null on failure, which the caller checks.
    auto frame = [&](const std::vector<std::uint8_t>& pixels) {
        auto d = layer->nextDrawable();
        EXPECT_TRUE(d);
        if (!d) return d;
        auto cb = queue->commandBuffer();
        encodeCopy(cb, texture(3, 2, pixels), d->texture(), 1.0f);
        cb->presentDrawable(d);
        cb->commit();
        return d;
    };
    const auto first = opaquePixels(3, 2, 3), second = opaquePixels(3, 2, 11);
    // If both seeds gave the same pixels, the comparisons below could not tell the two frames
    // apart.
    ASSERT_FALSE(first == second);
    auto a = frame(first);
    // This pointer is compared but never dereferenced, so it does not matter who owns the texture
    // afterwards.
    const auto* textureA = a ? a->texture().get() : nullptr; // not held: the layer may reuse it
    a.reset();
    // The count is compared again at the end: reading a frame back and drawing the next must leave
    // no extra texture alive.
    const auto textures = platform::gpu::liveTextureStatistics().liveTextures;
    // The next drawable reuses the shown frame's texture: the shown pixels stay the first frame's.
    auto b = layer->nextDrawable();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->texture().get(), textureA);
    auto cb = queue->commandBuffer();
    encodeCopy(cb, texture(3, 2, second), b->texture(), 1.0f);
    // No present was recorded in this command buffer, so the commit changes the texture but not
    // the image the layer shows.
    cb->commit();
    ASSERT_TRUE(layer->lastPresentedImage());
    EXPECT_TRUE(layer->lastPresentedImage()->pixels() == first);
    b->present();
    EXPECT_EQ(layer->presentedCount(), 2);
    ASSERT_TRUE(layer->lastPresentedImage());
    EXPECT_TRUE(layer->lastPresentedImage()->pixels() == second);
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, textures);
}

TEST_F(LayerTest, AtMostThreeDrawablesAreOutstanding) {
    auto layer = MetalLayer::create();
    layer->setDevice(device);
    layer->setBounds(Rect(0, 0, 4, 4));
    auto a = layer->nextDrawable(), b = layer->nextDrawable(), c = layer->nextDrawable();
    ASSERT_TRUE(a && b && c);
    // With three drawables out the layer returns null instead of waiting for one.
    EXPECT_FALSE(layer->nextDrawable());
    // Presenting frees the slot although a is still held here; d then takes it, which makes three
    // outstanding again.
    a->present();
    auto d = layer->nextDrawable();
    EXPECT_TRUE(d);
    b.reset(); // a dropped drawable frees its slot too
    EXPECT_TRUE(layer->nextDrawable());
}

TEST(DisplayLinkTest, TicksSixtyTimesASecondOnTheVirtualClock) {
    RunLoop& loop = RunLoop::main();
    loop.reset();
    loop.useVirtualClock(100.0);
    std::vector<double> stamps;
    double target = 0;
    auto link = DisplayLink::create([&](DisplayLink& l) {
        stamps.push_back(l.timestamp());
        target = l.targetTimestamp();
    });
    link->addToMainRunLoop();
    // Ticks fall at 100 + k/60 for k from 1 to 60, so the last is at 101 and its target lies one
    // interval later.
    loop.advance(1.0);
    ASSERT_EQ(stamps.size(), 60u);
    EXPECT_NEAR(stamps.front(), 100.0 + 1.0 / 60, 1e-9);
    EXPECT_NEAR(target - stamps.back(), 1.0 / 60, 1e-9);

    link->setPaused(true);
    loop.advance(0.5);
    EXPECT_EQ(stamps.size(), 60u);
    link->setPaused(false);
    // Time spent paused is not made up: 0.1 s gives 6 ticks, 60 + 6 = 66.
    loop.advance(0.1);
    EXPECT_EQ(stamps.size(), 66u);

    // Invalidating from inside the callback stops it at once.
    int after = 0;
    auto once = DisplayLink::create([&](DisplayLink& l) {
        ++after;
        l.invalidate();
    });
    once->addToMainRunLoop();
    link.reset(); // dropping a link stops it as well
    // Half a second would be 30 ticks for a running link; the invalidated one stops at 1 and the
    // dropped one adds none.
    loop.advance(0.5);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(stamps.size(), 66u);
    EXPECT_FALSE(once->isValid());
    // Later tests share this loop, so the real clock is put back.
    loop.reset();
    loop.useRealClock();
}

TEST(NullDeviceTest, EverythingWithoutADeviceDoesNothing) {
    Device::setSystemDefaultDisabled(true);
    EXPECT_FALSE(Device::createSystemDefault());
    // The switch is static, and SetUp skips when no device can be made, so leaving it on would
    // skip the later fixture tests.
    Device::setSystemDefaultDisabled(false);

    CommandQueue queue(nullptr);
    EXPECT_FALSE(queue.commandBuffer());
    auto layer = MetalLayer::create();
    layer->setBounds(Rect(0, 0, 10, 10));
    EXPECT_FALSE(layer->nextDrawable());
    EXPECT_FALSE(layer->lastPresentedImage());
    GaussianBlur blur(nullptr, 10);
    // There is no result to check: the call passes by returning with a null device and three null
    // arguments.
    blur.encode(nullptr, nullptr, nullptr);
    CommandBuffer orphan(nullptr);
    orphan.commit();
    EXPECT_EQ(orphan.status(), CommandBufferStatus::Error);
}

TEST_F(LayerTest, LibraryFileConvention) {
    // The text before the first marker is shared, so twice must compile in both the vertex and the
    // fragment function. The last two entries are wrong on purpose: a call to an undefined
    // function and a name already used.
    const std::string source = R"(
// shared by every function below
float twice(float v) { return 2.0 * v; }
// @vertex lib_vertex
void main() { gl_Position = vec4(twice(0.5) - 1.0, 0.0, 0.0, 1.0); }
// @fragment lib_fragment
layout(location = 0) out vec4 color;
void main() { color = vec4(twice(0.25)); }
// @fragment lib_broken
void main() { undefined_call(); }
// @fragment lib_fragment
void main() {}
)";
    std::string error;
    LogCapture log;
    auto lib = device->newLibraryWithSource(source, &error, "lib.glsl");
    // Bad entries do not fail the whole library; it still offers the good ones, and the error text
    // names each problem.
    ASSERT_TRUE(lib);
    // The names come back in alphabetical order, not source order, with the repeated name listed
    // once.
    EXPECT_EQ(lib->functionNames(), (std::vector<std::string>{"lib_fragment", "lib_vertex"}));
    EXPECT_EQ(lib->newFunction("lib_vertex")->functionType(), FunctionType::Vertex);
    EXPECT_FALSE(lib->newFunction("lib_broken"));
    EXPECT_NE(error.find("lib_broken"), std::string::npos);
    EXPECT_NE(error.find("defined twice"), std::string::npos);
    EXPECT_FALSE(device->newLibraryWithFile("/nonexistent/x.glsl", &error));
}

} // namespace gputest
