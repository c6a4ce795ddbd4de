/*
 * Runs compute kernels and blit copies on small textures and buffers and compares the resulting
 * bytes exactly. Work is recorded on an encoder taken from a command buffer, and the encoder is
 * ended before the buffer is committed and the result read. Textures that are written to start
 * with a known filler, so a texel missed or wrongly touched shows up. Misuse must be logged and
 * leave the destination as it was.
 */
#include "GpuFixture.h"

#include "platform/gpu/BlitCommandEncoder.h"
#include "platform/gpu/ComputeCommandEncoder.h"
#include "platform/gpu/ComputePipelineState.h"

namespace gputest {

class ComputeTest : public GpuFixture {
protected:
    // A pipeline that cannot be built is recorded as a failure with its message, but the test goes
    // on and the caller receives the null pipeline.
    std::shared_ptr<ComputePipelineState> kernel(const std::string& name) {
        std::string error;
        auto k = device->newComputePipelineState(library->newFunction(name), &error);
        EXPECT_TRUE(k) << error;
        return k;
    }
};

TEST_F(ComputeTest, InverterIsExactWithOvershootingThreadgroups) {
    auto invert = kernel("gpu_test_invert");
    for (int n : {16, 17}) {
        SCOPED_TRACE(n);
        auto pixels = opaquePixels(n, n, static_cast<unsigned>(n));
        auto in = texture(n, n, pixels, TextureUsageShaderRead);
        // The output starts with a marker so that writes outside the texture would show.
        auto out = texture(n, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * n * 4, 77));
        auto cb = queue->commandBuffer();
        auto e = cb->computeCommandEncoder();
        e->setComputePipelineState(invert);
        e->setTexture(in, 0);
        e->setTexture(out, 1);
        // 16 / 16 + 1 and 17 / 16 + 1 are both 2, so 32 x 32 invocations run. For 16 a whole extra
        // row and column of groups lies outside the texture; for 17 the second group covers just
        // one more texel each way.
        e->dispatchThreadgroups({n / 16 + 1, n / 16 + 1, 1}, {16, 16, 1}); // 2 x 2 groups for both sizes
        e->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        auto result = bytes(out);
        // Every fourth byte is alpha, which the kernel keeps; the other three are inverted.
        for (std::size_t i = 0; i < result.size(); ++i)
            ASSERT_EQ(result[i], i % 4 == 3 ? pixels[i] : 255 - pixels[i]) << i;
        EXPECT_EQ(bytes(in), pixels); // a read-only input is left alone
    }
}

TEST_F(ComputeTest, KernelWritesKeepChannelOrderAndGridBounds) {
    // Red written by a kernel reads back as BGRA (0, 0, 255, 255); dispatchThreads with a
    // grid of 3 x 2 writes only those texels, other texels keep their bytes.
    auto fill = kernel("gpu_test_fill");
    auto t = texture(5, 4, std::vector<std::uint8_t>(5 * 4 * 4, 9));
    auto cb = queue->commandBuffer();
    auto e = cb->computeCommandEncoder();
    e->setComputePipelineState(fill);
    e->setTexture(t, 0);
    const float red[4] = {1, 0, 0, 1};
    e->setBytes(red, sizeof red, 0);
    // The grid counts threads, not groups. Three columns in groups of two leave the second group
    // half used, so x = 3 must keep its filler.
    e->dispatchThreads({3, 2, 1}, {2, 2, 1});
    e->endEncoding();
    cb->commit();
    auto out = bytes(t);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* p = out.data() + (y * 5 + x) * 4;
            const bool written = x < 3 && y < 2;
            EXPECT_EQ(p[0], written ? 0 : 9);
            EXPECT_EQ(p[2], written ? 255 : 9) << x << "," << y;
        }
}

TEST_F(ComputeTest, StorageBufferResultsReachContents) {
    auto sum = kernel("gpu_test_sum");
    std::uint32_t values[5] = {0, 1, 2, 3, 40};
    auto buffer = device->newBuffer(values, sizeof values);
    ASSERT_TRUE(buffer);
    auto cb = queue->commandBuffer();
    auto e = cb->computeCommandEncoder();
    e->setComputePipelineState(sum);
    e->setBuffer(buffer, 0, 1);
    e->dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    // The total replaces element 0 of the same buffer: 0 + 1 + 2 + 3 + 40 = 46.
    EXPECT_EQ(static_cast<const std::uint32_t*>(buffer->contents())[0], 46u);
}

TEST_F(ComputeTest, KernelErrors) {
    std::string error;
    EXPECT_FALSE(device->newComputePipelineState(library->newFunction("gpu_test_copy"), &error));
    EXPECT_FALSE(device->newComputePipelineState(nullptr, &error));
    // A threadgroup larger than the device allows is refused at dispatch; nothing is written.
    LogCapture log;
    auto fill = kernel("gpu_test_fill");
    auto t = texture(2, 2, std::vector<std::uint8_t>(16, 3));
    auto cb = queue->commandBuffer();
    auto e = cb->computeCommandEncoder();
    e->setComputePipelineState(fill);
    e->setTexture(t, 0);
    e->dispatchThreadgroups({1, 1, 1}, {4096, 4096, 1});
    e->endEncoding();
    cb->commit();
    EXPECT_EQ(bytes(t), std::vector<std::uint8_t>(16, 3));
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(ComputeTest, BlitCopiesRegionsAndRefusesMisfits) {
    auto pixels = opaquePixels(6, 4);
    auto src = texture(6, 4, pixels);
    auto dst = texture(6, 4, std::vector<std::uint8_t>(6 * 4 * 4, 0));
    auto cb = queue->commandBuffer();
    auto blit = cb->blitCommandEncoder();
    // The 2 x 3 block lands in columns 4 and 5, rows 0 to 2, touching the right edge without
    // crossing it.
    blit->copyFromTexture(src, Region::make2D(1, 1, 2, 3), dst, 4, 0);
    {
        // The scope limits the capture to the three refused copies. They share an encoder with the
        // valid one, so the check below also shows that they neither write anything nor spoil it.
        LogCapture log;
        // Columns 5 and 6 are asked for, but the last one is 5.
        blit->copyFromTexture(src, Region::make2D(5, 0, 2, 1), dst, 0, 0); // past the source edge
        blit->copyFromTexture(src, Region::make2D(0, 0, 2, 2), dst, 5, 0); // past the destination edge
        auto r8 = device->newTexture(TextureDescriptor::texture2D(PixelFormat::R8Unorm, 6, 4));
        blit->copyFromTexture(src, r8); // formats differ
        EXPECT_EQ(log.errors.size(), 3u);
    }
    blit->endEncoding();
    cb->commit();
    auto out = bytes(dst);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 4; ++c) {
                const bool copied = x >= 4 && y < 3;
                // Maps a destination texel back to its source: (4, 0) came from (1, 1), which
                // starts at byte (1 * 6 + 1) * 4 = 28.
                const int expected = copied ? pixels[((y + 1) * 6 + (x - 4 + 1)) * 4 + c] : 0;
                ASSERT_EQ(out[(y * 6 + x) * 4 + c], expected) << x << "," << y;
            }
    // The whole texture.
    cb = queue->commandBuffer();
    blit = cb->blitCommandEncoder();
    // Without a region every texel is copied, so the partial result from the first command buffer
    // must be gone entirely.
    blit->copyFromTexture(src, dst);
    blit->endEncoding();
    cb->commit();
    EXPECT_EQ(bytes(dst), pixels);
}

} // namespace gputest
