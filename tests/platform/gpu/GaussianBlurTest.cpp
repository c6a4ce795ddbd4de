#include "GpuFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/GlName.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gputest {

namespace {

// Separable Gaussian in double precision, ±ceil(3 sigma), normalised, edges clamped
// (replicated): the blur the GPU filter must match. The kernel is worked out here, not
// taken from the blur it checks.
std::vector<std::uint8_t> referenceBlur(const std::vector<std::uint8_t>& in, int w, int h, double sigma) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(static_cast<std::size_t>(2 * r + 1));
    double total = 0;
    for (int i = -r; i <= r; ++i)
        total += k[static_cast<std::size_t>(i + r)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& v : k)
        v /= total;
    std::vector<double> mid(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += k[i + r] * in[(y * w + std::clamp(x + i, 0, w - 1)) * 4 + c];
                mid[(y * w + x) * 4 + c] = s;
            }
    std::vector<std::uint8_t> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += k[i + r] * mid[(std::clamp(y + i, 0, h - 1) * w + x) * 4 + c];
                out[(y * w + x) * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(s), 0L, 255L));
            }
    return out;
}

struct Error {
    int maxDiff = 0;
    double psnr = 0;
};

Error compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Error e;
    double sq = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        e.maxDiff = std::max(e.maxDiff, d);
        sq += double(d) * d;
    }
    const double mse = sq / static_cast<double>(a.size());
    e.psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    return e;
}

} // namespace

// A kernel cache limit above any count of kernels (a test that bounds the cache restores it).
constexpr std::size_t kNoKernelLimit = std::numeric_limits<std::size_t>::max();

class GaussianBlurTest : public GpuFixture {
protected:
    std::vector<std::uint8_t> blur(const std::vector<std::uint8_t>& pixels, int w, int h, float sigma) {
        auto src = texture(w, h, pixels, TextureUsageShaderRead);
        auto dst = target(w, h);
        GaussianBlur filter(device, sigma);
        auto cb = queue->commandBuffer();
        filter.encode(cb, src, dst);
        cb->commit();
        return bytes(dst);
    }
    // Blocks of colour with sharp edges, a gradient and noise on top: opaque.
    static std::vector<std::uint8_t> scene(int w, int h) {
        auto noise = randomBytes(static_cast<std::size_t>(w) * h * 4, 5);
        std::vector<std::uint8_t> v(noise.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = v.data() + (y * w + x) * 4;
                const bool block = ((x / 23) + (y / 17)) % 2 == 0;
                p[0] = static_cast<std::uint8_t>(block ? 230 : 20);
                p[1] = static_cast<std::uint8_t>(255 * x / w);
                p[2] = noise[(y * w + x) * 4];
                p[3] = 255;
            }
        return v;
    }
};

// Tolerance: at most 2 levels per channel from the exact blur, PSNR at least 45 dB.
TEST_F(GaussianBlurTest, MatchesTheExactBlur) {
    const int w = 181, h = 127;
    const auto pixels = scene(w, h);
    // Full size, the smallest reduced blurs (sigma 6 and 12 at a half and a quarter) and a
    // large one.
    for (float sigma : {2.0f, 6.0f, 7.0f, 12.0f, 50.0f}) {
        SCOPED_TRACE(sigma);
        const auto gpu = blur(pixels, w, h, sigma);
        const auto ref = referenceBlur(pixels, w, h, sigma);
        const Error e = compare(gpu, ref);
        EXPECT_LE(e.maxDiff, 2);
        EXPECT_GE(e.psnr, 45.0);
    }
    EXPECT_EQ(GaussianBlur(device, 2).reductionFactor(), 1);
    EXPECT_GT(GaussianBlur(device, 50).reductionFactor(), 1);
}

// The full-size blurs run kernels written for a radius of 6, 12 or 18 with the weights of a
// smaller radius padded: each strength on either side of those radii, on a real photo, into
// BGRA storage (copied through RGBA) and into an RGBA target (written by the kernel itself).
TEST_F(GaussianBlurTest, FullSizeKernelsMatchTheExactBlurOnAPhotoAtEveryRadius) {
    auto decoded = platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) +
                                                              "/SamplePhotos/chelsea.png");
    ASSERT_TRUE(decoded) << decoded.error;
    // Fur, whiskers and an eye: fine detail and hard edges.
    auto crop =
        platform::graphics::ImageUtils::crop(decoded.image, platform::graphics::Rect(170, 40, 150, 110));
    ASSERT_TRUE(crop);
    const int w = crop->pixelWidth(), h = crop->pixelHeight();
    const auto& pixels = crop->pixels();
    auto src = texture(w, h, pixels, TextureUsageShaderRead);
    const unsigned usage = TextureUsageShaderRead | TextureUsageShaderWrite | TextureUsageRenderTarget;
    // sigma -> radius ceil(3 sigma): 3, 6 | 7, 12 | 13, 17, 18.
    for (float sigma : {1.0f, 2.0f, 2.05f, 4.0f, 4.05f, 5.5f, 5.99f}) {
        const auto ref = referenceBlur(pixels, w, h, sigma);
        for (PixelFormat format : {PixelFormat::BGRA8Unorm, PixelFormat::RGBA8Unorm}) {
            SCOPED_TRACE(::testing::Message() << "sigma " << sigma << " format " << int(format));
            GaussianBlur filter(device, sigma);
            ASSERT_EQ(filter.reductionFactor(), 1);
            auto dst = device->newTexture(TextureDescriptor::texture2D(format, w, h, usage));
            auto cb = queue->commandBuffer();
            filter.encode(cb, src, dst);
            cb->commit();
            auto out = bytes(dst);
            if (format == PixelFormat::RGBA8Unorm)
                for (std::size_t i = 0; i < out.size(); i += 4)
                    std::swap(out[i], out[i + 2]);
            const Error e = compare(out, ref);
            EXPECT_LE(e.maxDiff, 2);
            EXPECT_GE(e.psnr, 45.0);
        }
    }
}

TEST_F(GaussianBlurTest, ANewStrengthOnOneFilterBlursLikeAFreshFilterAndReusesItsScratch) {
    const int w = 96, h = 64;
    const auto pixels = scene(w, h);
    auto src = texture(w, h, pixels, TextureUsageShaderRead);
    auto dst = target(w, h);
    GaussianBlur filter(device, 1.0f);
    auto run = [&](float sigma) {
        filter.setSigma(sigma);
        auto cb = queue->commandBuffer();
        filter.encode(cb, src, dst);
        cb->commit();
        return bytes(dst);
    };
    // Strengths on both sides of the reductions, then the same ones again.
    const std::vector<float> sigmas = {3.0f, 12.0f, 40.0f, 3.0f};
    for (float sigma : sigmas) {
        SCOPED_TRACE(sigma);
        EXPECT_EQ(run(sigma), blur(pixels, w, h, sigma));
        EXPECT_EQ(filter.sigma(), sigma);
        EXPECT_EQ(filter.reductionFactor(), GaussianBlur(device, sigma).reductionFactor());
    }
    const auto textures = liveTextureStatistics().liveTextures;
    for (float sigma : sigmas)
        run(sigma);
    EXPECT_EQ(liveTextureStatistics().liveTextures, textures);
}

TEST_F(GaussianBlurTest, ClampEdgesDoNotDarken) {
    // A uniform image stays uniform to the last pixel of every edge, at every sigma.
    const int w = 64, h = 48;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = i % 4 == 3 ? 255 : 180;
    for (float sigma : {2.0f, 10.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(sigma);
        const auto out = blur(grey, w, h, sigma);
        EXPECT_LE(compare(out, grey).maxDiff, 1);
    }
}

TEST_F(GaussianBlurTest, SigmaZeroCopiesAndMisfitsAreRefused) {
    const auto pixels = opaquePixels(9, 7);
    EXPECT_EQ(blur(pixels, 9, 7, 0.0f), pixels);

    LogCapture log;
    auto src = texture(9, 7, pixels);
    auto dst = texture(8, 7, opaquePixels(8, 7, 1));
    const auto before = bytes(dst);
    auto cb = queue->commandBuffer();
    GaussianBlur(device, 3).encode(cb, src, dst);
    cb->commit();
    EXPECT_EQ(bytes(dst), before);
    EXPECT_EQ(log.errors.size(), 1u);
}

// The compiled kernels every blur shares: strengths whose radii fall under the same fixed
// radius use the same ones (a new strength there compiles nothing), and once the last blur
// goes its kernels go too (the GL objects deleted).
TEST_F(GaussianBlurTest, TheLastBlurToGoEmptiesTheKernelCache) {
    const int w = 48, h = 32;
    auto src = texture(w, h, scene(w, h), TextureUsageShaderRead);
    auto dst = target(w, h);
    auto run = [&](GaussianBlur& filter, float sigma) {
        filter.setSigma(sigma);
        auto cb = queue->commandBuffer();
        filter.encode(cb, src, dst);
        cb->commit();
    };
    // The device's shared programs (made with its first blur, the reduction's on its first
    // use) are not part of the cache.
    {
        GaussianBlur reduced(device, 12.0f);
        run(reduced, 12.0f);
    }
    // The device keeps the storage of textures let go (the blur's intermediate one among
    // them) for reuse; that pool is not the kernel cache, so it is emptied at both counts.
    device->purgeTexturePool();
    const auto names = GlName::liveCount();
    {
        auto first = std::make_unique<GaussianBlur>(device, 1.0f);
        GaussianBlur second(device, 1.0f);
        run(*first, 1.0f); // taps ±3
        const auto one = GaussianBlur::cachedKernelCount(device);
        EXPECT_GT(one, 0u);
        run(second, 1.2f); // taps ±4: the same kernels, from another blur
        EXPECT_EQ(GaussianBlur::cachedKernelCount(device), one);
        run(second, 2.0f); // taps ±6
        EXPECT_EQ(GaussianBlur::cachedKernelCount(device), one);
        run(second, 4.5f); // taps ±14: the kernels of a wider fixed radius
        const auto two = GaussianBlur::cachedKernelCount(device);
        EXPECT_GT(two, one);
        run(second, 5.5f); // taps ±17
        EXPECT_EQ(GaussianBlur::cachedKernelCount(device), two);
        run(second, 12.0f); // reduced: a half-float intermediate, other kernels
        EXPECT_GT(GaussianBlur::cachedKernelCount(device), two);
        first.reset();
        EXPECT_GT(GaussianBlur::cachedKernelCount(device), one) << "a blur is still alive";
    }
    EXPECT_EQ(GaussianBlur::cachedKernelCount(device), 0u);
    device->purgeTexturePool();
    EXPECT_EQ(GlName::liveCount(), names);
}

// A bounded cache drops its least recently used kernels; one dropped while a command buffer
// that uses it is still uncommitted runs all the same, and a dropped one is rebuilt.
TEST_F(GaussianBlurTest, TheKernelCacheStaysWithinItsLimit) {
    const int w = 48, h = 32;
    const auto pixels = scene(w, h);
    auto src = texture(w, h, pixels, TextureUsageShaderRead);
    // One kernel kept: each pass drops the other's.
    GaussianBlur::setKernelCacheLimit(device, 1);
    GaussianBlur filter(device, 1.0f);
    auto pendingTarget = target(w, h);
    auto pending = queue->commandBuffer();
    filter.encode(pending, src, pendingTarget);
    for (float sigma : {2.0f, 3.5f, 5.0f, 2.0f}) {
        SCOPED_TRACE(sigma);
        filter.setSigma(sigma);
        auto dst = target(w, h);
        auto cb = queue->commandBuffer();
        filter.encode(cb, src, dst);
        cb->commit();
        EXPECT_LE(GaussianBlur::cachedKernelCount(device), 1u);
        EXPECT_EQ(bytes(dst), blur(pixels, w, h, sigma));
    }
    pending->commit();
    EXPECT_EQ(bytes(pendingTarget), blur(pixels, w, h, 1.0f));
    GaussianBlur::setKernelCacheLimit(device, kNoKernelLimit);
}

// Kernels built ahead: every kernel the editors' blurs run (into RGBA targets at full size;
// into any target when reduced, whose kernels write half floats) is compiled on the device's
// background thread, so the blurs made afterwards compile none and blur as before; they stay
// while the handle is held, whatever blurs come and go, and go with it.
TEST_F(GaussianBlurTest, KernelsBuiltAheadLeaveNothingToCompileWhileHeld) {
    const int w = 48, h = 32;
    const auto pixels = scene(w, h);
    auto src = texture(w, h, pixels, TextureUsageShaderRead);
    GaussianBlur::setKernelCacheLimit(device, kNoKernelLimit);
    const unsigned usage = TextureUsageShaderRead | TextureUsageShaderWrite | TextureUsageRenderTarget;
    const std::pair<PixelFormat, float> cases[] = {
        {PixelFormat::RGBA8Unorm, 1.0f},  {PixelFormat::RGBA8Unorm, 3.0f},  {PixelFormat::RGBA8Unorm, 5.5f},
        {PixelFormat::RGBA8Unorm, 12.0f}, {PixelFormat::BGRA8Unorm, 12.0f}, {PixelFormat::RGBA16Float, 12.0f},
        {PixelFormat::RGBA8Unorm, 40.0f}};
    auto run = [&](PixelFormat format, float sigma) {
        auto dst = device->newTexture(TextureDescriptor::texture2D(format, w, h, usage));
        GaussianBlur filter(device, sigma);
        auto cb = queue->commandBuffer();
        filter.encode(cb, src, dst);
        cb->commit();
        std::vector<std::uint8_t> out(std::size_t(w) * h * 8);
        dst->getBytes(out.data(), std::size_t(w) * bytesPerPixel(format), {0, 0, w, h}, 0);
        return out;
    };
    // Made the usual way first (each blur gone before the next: the cache empties each time).
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& [format, sigma] : cases)
        expected.push_back(run(format, sigma));
    ASSERT_EQ(GaussianBlur::cachedKernelCount(device), 0u);

    const auto before = GaussianBlur::kernelCompilations();
    bool done = false;
    auto held = GaussianBlur::buildKernelsAhead(device, [&] { done = true; });
    ASSERT_TRUE(held);
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(done);
    const auto built = GaussianBlur::kernelCompilations();
    EXPECT_EQ(built.inUse, before.inUse) << "compiled on the device's own thread";
    EXPECT_GE(built.ahead - before.ahead, 4u);
    const auto cached = GaussianBlur::cachedKernelCount(device);
    EXPECT_EQ(cached, built.ahead - before.ahead);

    std::size_t i = 0;
    for (const auto& [format, sigma] : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format) << " sigma " << sigma);
        EXPECT_EQ(run(format, sigma), expected[i++]);
    }
    EXPECT_EQ(GaussianBlur::kernelCompilations().inUse, before.inUse);
    EXPECT_EQ(GaussianBlur::cachedKernelCount(device), cached) << "kept while held";
    held.reset();
    EXPECT_EQ(GaussianBlur::cachedKernelCount(device), 0u);

    // A handle let go before the work ran keeps nothing.
    done = false;
    GaussianBlur::buildKernelsAhead(device, [&] { done = true; }).reset();
    platform::foundation::dispatch::settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(GaussianBlur::cachedKernelCount(device), 0u);
}

} // namespace gputest
