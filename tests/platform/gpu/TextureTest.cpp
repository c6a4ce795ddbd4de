#include "GpuFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/GlName.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Image.h"

namespace gputest {

using platform::graphics::Image;

class TextureTest : public GpuFixture {};

TEST_F(TextureTest, ImageRoundTripKeepsBytesAndTopLeft) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2048, 1536}, std::pair{33, 7}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto pixels = opaquePixels(w, h);
        // A marker in the top-left pixel: pure red in BGRA byte order.
        pixels[0] = 0, pixels[1] = 0, pixels[2] = 255;
        auto image = Image::create(w, h, pixels);
        auto t = device->newTexture(image);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), w);
        EXPECT_EQ(t->height(), h);
        EXPECT_EQ(t->pixelFormat(), PixelFormat::BGRA8Unorm);
        auto back = t->makeImage();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixelWidth(), w);
        EXPECT_EQ(back->pixelHeight(), h);
        EXPECT_EQ(back->scale(), 1.0);
        EXPECT_TRUE(back->pixels() == pixels);
    }
}

TEST_F(TextureTest, ShadersSeeRgbaOfBgraBytes) {
    // Upload pure red as BGRA bytes, draw it through a shader into an RGBA8 texture: the
    // shader's red channel must carry it.
    std::vector<std::uint8_t> red = {0, 0, 255, 255};
    auto src = texture(1, 1, red);
    auto dst = device->newTexture(
        TextureDescriptor::texture2D(PixelFormat::RGBA8Unorm, 1, 1, TextureUsageRenderTarget));
    RenderPipelineColorAttachmentDescriptor a;
    a.pixelFormat = PixelFormat::RGBA8Unorm;
    auto cb = queue->commandBuffer();
    encodeCopy(cb, src, dst, 1.0f, LoadAction::Clear, pipeline("gpu_test_vertex", "gpu_test_copy", &a));
    cb->commit();
    EXPECT_EQ(bytes(dst), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(TextureTest, SubRegionsAndRowPitch) {
    auto t = texture(8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 0));
    // A 3x2 patch with a padded row pitch (4 pixels + 3 bytes) at (5, 2).
    const std::size_t pitch = 4 * 4 + 3;
    std::vector<std::uint8_t> patch(pitch * 2, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x)
            patch[y * pitch + x] = static_cast<std::uint8_t>(10 * y + x + 1);
    t->replaceRegion(Region::make2D(5, 2, 3, 2), 0, patch.data(), pitch);
    auto all = bytes(t);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(all[((2 + y) * 8 + 5) * 4 + x], 10 * y + x + 1);
    EXPECT_EQ(all[0], 0);
    std::vector<std::uint8_t> back(pitch * 2, 0);
    t->getBytes(back.data(), pitch, Region::make2D(5, 2, 3, 2), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(back[y * pitch + x], patch[y * pitch + x]);
}

TEST_F(TextureTest, OtherFormatsRoundTrip) {
    for (PixelFormat f :
         {PixelFormat::RGBA8Unorm, PixelFormat::R8Unorm, PixelFormat::R32Float, PixelFormat::RGBA16Float}) {
        SCOPED_TRACE(static_cast<int>(f));
        auto t = device->newTexture(
            TextureDescriptor::texture2D(f, 5, 3, TextureUsageShaderRead | TextureUsageRenderTarget));
        ASSERT_TRUE(t);
        const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel(f));
        std::vector<std::uint8_t> in(5 * 3 * bpp);
        if (f == PixelFormat::R32Float) {
            for (std::size_t i = 0; i < 15; ++i) {
                float v = 0.1f * static_cast<float>(i) - 0.5f;
                std::memcpy(in.data() + i * 4, &v, 4);
            }
        } else if (f == PixelFormat::RGBA16Float) {
            for (std::size_t i = 0; i < 60; ++i) {
                const std::uint16_t half = static_cast<std::uint16_t>(0x3800 + i * 3); // 0.5 .. ~0.6
                std::memcpy(in.data() + i * 2, &half, 2);
            }
        } else {
            in = randomBytes(in.size(), 11);
        }
        t->replaceRegion(Region::make2D(0, 0, 5, 3), 0, in.data(), 5 * bpp);
        EXPECT_EQ(bytes(t), in);
    }
}

TEST_F(TextureTest, BadRequestsAreRefusedAndChangeNothing) {
    LogCapture log;
    EXPECT_FALSE(device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, 0, 4)));
    EXPECT_FALSE(device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, 4, -1)));
    EXPECT_FALSE(device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, 1 << 20, 4)));
    EXPECT_FALSE(device->newTexture(TextureDescriptor::texture2D(PixelFormat::Invalid, 4, 4)));
    EXPECT_FALSE(device->newTexture(platform::graphics::ImagePtr()));

    auto pixels = opaquePixels(4, 4);
    auto t = texture(4, 4, pixels);
    std::vector<std::uint8_t> junk(64 * 4, 9);
    t->replaceRegion(Region::make2D(2, 2, 4, 4), 0, junk.data(), 16); // reaches outside
    t->replaceRegion(Region::make2D(0, 0, 4, 4), 0, junk.data(), 8);  // pitch too short
    t->replaceRegion(Region::make2D(0, 0, 4, 4), 1, junk.data(), 16); // no such level
    EXPECT_EQ(bytes(t), pixels);
    std::vector<std::uint8_t> out(16, 0x55);
    t->getBytes(out.data(), 16, Region::make2D(-1, 0, 1, 1), 0);
    EXPECT_EQ(out, std::vector<std::uint8_t>(16, 0x55));
    EXPECT_GE(log.errors.size(), 8u);
}

// Storage of textures let go is taken over by the next texture of that size and format: a
// texture to draw into starts cleared whatever the last owner left, one made from an image
// holds the image, and repeated make-and-drop rounds (an editor opened again and again)
// leave the GL name count where the first round left it.
TEST_F(TextureTest, StorageLetGoIsReusedClearedAndBounded) {
    device->purgeTexturePool();
    const int w = 64, h = 48;
    const auto pattern = opaquePixels(w, h, 9);
    unsigned reusedName = 0;
    {
        auto first = texture(w, h, pattern);
        reusedName = first->glName();
    }
    EXPECT_EQ(device->pooledTextureCount(), 1u);
    {
        auto drawn = target(w, h);
        EXPECT_EQ(drawn->glName(), reusedName);
        EXPECT_EQ(device->pooledTextureCount(), 0u);
        EXPECT_EQ(bytes(drawn), std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0));
        drawn->replaceRegion(Region::make2D(0, 0, w, h), 0, pattern.data(), std::size_t(w) * 4);
    }
    const auto other = opaquePixels(w, h, 4);
    {
        auto fromImage = device->newTexture(Image::create(w, h, other));
        EXPECT_EQ(fromImage->glName(), reusedName);
        EXPECT_EQ(bytes(fromImage), other);
    }
    {
        // Another size or format takes nothing.
        auto wider = target(w + 1, h);
        auto single = device->newTexture(
            TextureDescriptor::texture2D(PixelFormat::R8Unorm, w, h, TextureUsageRenderTarget));
        EXPECT_NE(wider->glName(), reusedName);
        EXPECT_NE(single->glName(), reusedName);
        EXPECT_EQ(device->pooledTextureCount(), 1u);
    }

    auto round = [&] {
        std::vector<std::shared_ptr<Texture>> open;
        for (int i = 0; i < 4; ++i)
            open.push_back(target(w * (1 + i % 2), h));
        open.push_back(device->newTexture(Image::create(w, h, other)));
    };
    // The first round makes the storage, the second the framebuffers that clear it.
    round();
    round();
    const auto names = GlName::liveCount();
    for (int i = 0; i < 5; ++i) {
        round();
        EXPECT_EQ(GlName::liveCount(), names) << "round " << i;
    }
    device->purgeTexturePool();
    EXPECT_EQ(device->pooledTextureCount(), 0u);
    EXPECT_LT(GlName::liveCount(), names);
}

// A compute pass's image shadow of a BGRA texture goes back to the pool with the texture,
// and the next shadow of that size takes it over; what a pass reads through it is the
// texture's own pixels, whatever the storage held before.
TEST_F(TextureTest, ImageShadowsLetGoAreReusedByTheNextShadow) {
    const int w = 36, h = 20;
    auto probe = target(w, h);
    if (!probe->needsImageShadow()) GTEST_SKIP() << "BGRA textures are image-capable here";
    probe.reset();
    device->purgeTexturePool();
    unsigned shadow = 0;
    {
        auto first = texture(w, h, opaquePixels(w, h, 3));
        shadow = first->imageName();
        first->copyToImageShadow();
    }
    EXPECT_EQ(device->pooledTextureCount(), 2u); // the texture's storage and its shadow's
    const auto pattern = opaquePixels(w, h, 8);
    auto second = texture(w, h, pattern);
    EXPECT_EQ(second->imageName(), shadow);
    EXPECT_EQ(device->pooledTextureCount(), 0u);
    // Through the shadow and back, the texture keeps its own pixels.
    second->copyToImageShadow();
    second->copyFromImageShadow();
    EXPECT_EQ(bytes(second), pattern);
    device->purgeTexturePool();
}

// Storage made ahead on the background context is what the next textures of its size take:
// they hold what is uploaded or cleared like any other, and asking again for storage that is
// kept or on its way makes none.
TEST_F(TextureTest, StorageMadeAheadIsTakenByTheNextTexturesOfItsSize) {
    device->purgeTexturePool();
    const int w = 40, h = 30;
    device->reserveTextureStorage(w, h, 3);
    device->reserveTextureStorage(w, h, 2); // on its way already
    platform::foundation::dispatch::settle();
    EXPECT_EQ(device->pooledTextureCount(), 3u);
    const auto names = GlName::liveCount();
    device->reserveTextureStorage(w, h, 3); // kept already
    platform::foundation::dispatch::settle();
    EXPECT_EQ(device->pooledTextureCount(), 3u);
    EXPECT_EQ(GlName::liveCount(), names);

    const auto pattern = opaquePixels(w, h, 5);
    {
        auto uploaded = device->newTexture(Image::create(w, h, pattern));
        auto cleared = target(w, h);
        auto other = target(w + 1, h);
        EXPECT_EQ(device->pooledTextureCount(), 1u);
        EXPECT_EQ(bytes(uploaded), pattern);
        EXPECT_EQ(bytes(cleared), std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0));
    }
    device->purgeTexturePool();
}

// Storage of another format made ahead is taken by a texture of that format only.
TEST_F(TextureTest, RgbaStorageMadeAheadIsTakenByAnRgbaTextureOnly) {
    device->purgeTexturePool();
    const int w = 40, h = 30;
    device->reserveTextureStorage(w, h, 1, PixelFormat::RGBA8Unorm);
    platform::foundation::dispatch::settle();
    EXPECT_EQ(device->pooledTextureCount(), 1u);
    auto bgra = target(w, h);
    EXPECT_EQ(device->pooledTextureCount(), 1u);
    auto rgba = device->newTexture(TextureDescriptor::texture2D(
        PixelFormat::RGBA8Unorm, w, h,
        TextureUsageShaderRead | TextureUsageShaderWrite | TextureUsageRenderTarget));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(device->pooledTextureCount(), 0u);
    device->purgeTexturePool();
}

// The pool's bound: the oldest storage goes first once the bytes kept pass it, storage
// larger than the bound and formats not kept are deleted at once.
TEST(TexturePoolTest, KeepsWithinItsBoundOldestGoingFirst) {
    static int deleted = 0;
    deleted = 0;
    auto storage = [](unsigned name, int w, PixelFormat format = PixelFormat::BGRA8Unorm) {
        TexturePool::Storage s;
        s.texture = GlName(name, [](unsigned) { ++deleted; });
        s.width = w;
        s.height = 1;
        s.format = format;
        return s;
    };
    TexturePool pool(100); // bytes: 25 BGRA pixels
    pool.put(storage(1, 10));
    pool.put(storage(2, 10));
    EXPECT_EQ(pool.bytes(), 80u);
    pool.put(storage(3, 10)); // 120 bytes: the oldest goes
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(pool.count(), 2u);
    EXPECT_FALSE(pool.take(10, 1, PixelFormat::BGRA8Unorm, true)) << "another layout";
    auto newest = pool.take(10, 1, PixelFormat::BGRA8Unorm, false);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->texture.get(), 3u);
    pool.put(storage(4, 26));                       // over the bound
    pool.put(storage(5, 2, PixelFormat::R32Float)); // a format not kept
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(pool.count(), 1u);
    pool.purge();
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(pool.bytes(), 0u);
}

} // namespace gputest
