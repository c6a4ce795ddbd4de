#include "EffectsFixture.h"

#include "effects/core/ImageInverter.h"
#include "effects/core/StandardQuad.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Library.h"

#include <cmath>

#include <malloc.h>

namespace effectstest {

using RenderingResourcesTest = EffectsFixture;

// Bytes the allocator has handed out, in MB: the software GPU driver keeps texture storage there.
double rrAllocatedMegabytes() {
    const auto m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

TEST_F(RenderingResourcesTest, ReleaseLetsTheDriverFreeWhatTheLastKernelUsed) {
    // The first release builds its own passes' pipelines: not counted.
    res().releaseDriverHeldTextures();
    const double before = rrAllocatedMegabytes();
    {
        // A mask inversion at a photo's size: the kernel's input and output (12 MB each) are
        // gone with this scope, but the driver keeps them bound to its compute stage.
        auto photo = Image::create(2048, 1536, solid(2048, 1536, 10, 20, 30, 255));
        ASSERT_TRUE(ImageInverter().invert(photo));
    }
    res().releaseDriverHeldTextures();
    EXPECT_LT(rrAllocatedMegabytes() - before, 4.0);
}

TEST_F(RenderingResourcesTest, TextureRoundTripIsExactAndUpright) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{67, 41}}) {
        auto bytes = opaque(w, h, static_cast<unsigned>(w));
        auto t = texture(w, h, bytes);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), w);
        EXPECT_EQ(t->height(), h);
        EXPECT_EQ(t->pixelFormat(), platform::gpu::PixelFormat::BGRA8Unorm);
        auto back = res().makeImage(t, true);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->scale(), 1.0);
        EXPECT_EQ(back->pixelWidth(), w);
        EXPECT_TRUE(back->pixels() == bytes) << w << "x" << h;
    }
    // A marked top-left pixel stays top-left.
    auto marked = solid(5, 3, 0, 0, 0, 255);
    marked[0] = 255;
    EXPECT_EQ(read(texture(5, 3, marked))[0], 255);
    EXPECT_EQ(read(texture(5, 3, marked))[4], 0);
}

TEST_F(RenderingResourcesTest, TextureOfScaledImageKeepsEveryPixel) {
    auto img = Image::create(8, 6, opaque(8, 6))->withScale(2.0);
    auto t = res().makeTexture(img);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 6);
    EXPECT_FALSE(res().makeTexture(nullptr));
}

TEST_F(RenderingResourcesTest, ClearToOpaqueBlackAndShortColourListsDoNothing) {
    auto t = texture(9, 7, opaque(9, 7));
    res().clear(t, {0, 0, 1});
    EXPECT_TRUE(read(t) == opaque(9, 7));
    res().clear(t, {0, 0, 0, 1});
    EXPECT_TRUE(read(t) == solid(9, 7, 0, 0, 0, 255));
}

TEST_F(RenderingResourcesTest, ClearIntoCallersBufferWaitsForItsCommit) {
    auto t = texture(4, 4, opaque(4, 4));
    auto cb = res().commandQueue->commandBuffer();
    res().clear(t, {1, 0, 0, 1}, cb);
    EXPECT_EQ(cb->label(), "ClearColor CommandBuffer");
    EXPECT_FALSE(cb->isCommitted());
    EXPECT_TRUE(read(t) == opaque(4, 4));
    cb->commit();
    EXPECT_TRUE(read(t) == solid(4, 4, 0, 0, 255, 255));
}

TEST_F(RenderingResourcesTest, RotationMatrixIsRxRyRz) {
    EXPECT_EQ(makeRotationMatrix({0, 0, 0}), matrixIdentity());
    auto m = makeRotationMatrix({0, 0, static_cast<float>(M_PI / 2)});
    // (1, 0, 0, 1) -> (0, 1, 0, 1): column 0 is the image of x.
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);
    auto rx = makeRotationMatrix({static_cast<float>(M_PI / 2), 0, 0});
    // y -> z about x.
    EXPECT_NEAR(rx[5], 0, 1e-6);
    EXPECT_NEAR(rx[6], 1, 1e-6);
    auto ry = makeRotationMatrix({0, static_cast<float>(M_PI / 2), 0});
    // z -> x about y.
    EXPECT_NEAR(ry[8], 1, 1e-6);
}

TEST_F(RenderingResourcesTest, SharedLibraryHoldsEveryEffectFunction) {
    for (const char* name :
         {"vertex_func", "vertex_func_transform", "basicDrawerFragment", "maxBlendingMetalDrawerFragment",
          "doubleExpoDrawerFragment", "backgroundBlurFragment", "colorExtractMetalDrawerFragment",
          "imageMaskingDrawerFragment", "transformDrawFragment", "PhotoPopDrawerFragment",
          "maskedMetalDrawerFragment", "overlayDrawerFragment", "maskDrawerFragment", "imageInverter"})
        EXPECT_TRUE(res().defaultLibrary->newFunction(name)) << name;
    EXPECT_EQ(res().standardVertexBuffer->length(), 32u);
    EXPECT_EQ(res().standardTextureBuffer->length(), 32u);
    EXPECT_EQ(StandardQuad::textureCoordinates()[0], 0.0f);
    EXPECT_EQ(StandardQuad::textureCoordinates()[1], 1.0f);
}

} // namespace effectstest
