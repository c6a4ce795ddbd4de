/*
 * Renders small pictures of known bytes through the effect drawers and compares what comes back
 * with values worked out on the CPU. A test builds its inputs as byte vectors, uploads them as
 * textures, lets a drawer fill a target and reads the target back. Where the result is a formula,
 * the test passes it as a lambda to expectMatches, which allows a few levels of rounding; exact
 * copies and clears are compared byte for byte. Bytes are stored blue, green, red, alpha, while
 * the formulas work on red, green, blue, alpha, so the helpers convert between the two orders.
 */
#include "EffectsFixture.h"
#include "PopReference.h"

#include "effects/core/BackgroundBlur.h"
#include "effects/core/BasicDrawer.h"
#include "effects/core/ColorExtractMetalDrawer.h"
#include "effects/core/DoubleExpoMetalDrawer.h"
#include "effects/core/DrawerPipeline.h"
#include "effects/core/ImageMaskingDrawer.h"
#include "effects/core/MaskedMetalDrawer.h"
#include "effects/core/MaxBlendingMetalDrawer.h"
#include "effects/core/OverlayDrawer.h"
#include "effects/core/PhotoPopDrawer.h"
#include "effects/core/TransformDrawer.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace effectstest {

// Premultiplied (r, g, b, a) in 0..1 of one pixel.
using Rgba = std::array<float, 4>;

class DrawerTest : public EffectsFixture {
protected:
    // Picks red from byte 2 and blue from byte 0 of pixel i, so the formulas below can be written
    // in r, g, b, a order.
    static Rgba rgba(const Bytes& b, std::size_t i) {
        return {b[i * 4 + 2] / 255.f, b[i * 4 + 1] / 255.f, b[i * 4] / 255.f, b[i * 4 + 3] / 255.f};
    }
    // Premultiplied pixels with varied alpha.
    static Bytes premultiplied(int w, int h, unsigned seed) {
        // Each third pixel, starting with pixel 0, stays opaque; the others get an alpha of 40 to
        // 239, for example 68 for pixel 1 (i = 4, 40 + 28). Scaling colour by a / 255 with
        // truncation keeps each colour byte at or below its alpha, which premultiplied data must
        // satisfy.
        auto v = opaque(w, h, seed);
        for (std::size_t i = 0; i < v.size(); i += 4) {
            const int a = (i / 4 % 3 == 0) ? 255 : static_cast<int>(40 + (i * 7) % 200);
            v[i + 3] = static_cast<std::uint8_t>(a);
            for (int c = 0; c < 3; ++c)
                v[i + c] = static_cast<std::uint8_t>(v[i + c] * a / 255);
        }
        return v;
    }
    // Copies blue into green and red, so a mask reads the same whichever colour channel is
    // sampled. Alpha stays 255.
    static Bytes greyMask(int w, int h, unsigned seed) {
        auto v = opaque(w, h, seed);
        for (std::size_t i = 0; i < v.size(); i += 4)
            v[i + 1] = v[i + 2] = v[i];
        return v;
    }
    // Every pixel of `out` within `tolerance` levels of `reference(i)`.
    static void expectMatches(const Bytes& out, std::size_t count,
                              const std::function<Rgba(std::size_t)>& reference, int tolerance,
                              const char* what) {
        // Stops before the loop can index past the end; a failed read-back arrives here as an
        // empty vector.
        ASSERT_EQ(out.size(), count * 4) << what;
        // Only the largest deviation is kept, so a wrong formula gives one failure with its size
        // instead of one for each byte.
        int worst = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Rgba r = reference(i);
            // The reference is reordered to blue, green, red, alpha to line up with the bytes in
            // `out`.
            const int expected[4] = {int(std::lround(r[2] * 255)), int(std::lround(r[1] * 255)),
                                     int(std::lround(r[0] * 255)), int(std::lround(r[3] * 255))};
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(out[i * 4 + c] - std::clamp(expected[c], 0, 255)));
        }
        EXPECT_LE(worst, tolerance) << what;
    }
    static constexpr int W = 8, H = 6;
    static constexpr std::size_t N = W * H;
};

// Covers three cases: a copy at equal size, a stretch and a scaled strength. The stretch uses a
// flat colour, so the expected bytes do not depend on how the sampler filters between source
// pixels.
TEST_F(DrawerTest, BasicDrawerAtValueOneCopiesExactlyAndStretchesIntoLargerTargets) {
    auto bytes = opaque(W, H, 11);
    auto src = texture(W, H, bytes);
    auto dst = res().makeTargetTexture(W, H);
    BasicDrawer().draw(src, dst);
    EXPECT_TRUE(read(dst) == bytes);

    auto flat = texture(2, 2, solid(2, 2, 10, 20, 30, 255));
    auto big = res().makeTargetTexture(16, 16);
    BasicDrawer().draw(flat, big);
    EXPECT_TRUE(read(big) == solid(16, 16, 10, 20, 30, 255));

    // At 0.5 alpha is scaled along with the colours, which keeps the result premultiplied. An odd
    // byte lands halfway, such as 255 * 0.5 = 127.5, hence the tolerance of one level.
    auto half = res().makeTargetTexture(W, H);
    BasicDrawer().draw(src, half, nullptr, {}, {}, nullptr, 0.5f);
    expectMatches(
        read(half), N,
        [&](std::size_t i) {
            auto p = rgba(bytes, i);
            return Rgba{p[0] * 0.5f, p[1] * 0.5f, p[2] * 0.5f, p[3] * 0.5f};
        },
        1, "value 0.5");
}

// When the caller passes its own command buffer, the drawer only encodes the pass and the
// presentation into it; committing stays the caller's job. Several passes can therefore share one
// buffer, and nothing reaches the layer before the commit.
TEST_F(DrawerTest, CallersBufferPresentsTheDrawableOnlyWhenCommitted) {
    auto layer = platform::gpu::MetalLayer::create();
    layer->setDevice(res().device);
    layer->setBounds({{0, 0}, {W, H}});
    auto drawable = layer->nextDrawable();
    ASSERT_TRUE(drawable);
    auto bytes = opaque(W, H, 12);
    auto cb = res().commandQueue->commandBuffer();
    BasicDrawer().draw(texture(W, H, bytes), drawable->texture(), drawable, {}, {}, cb, 1.0f);
    EXPECT_FALSE(drawable->isPresented());
    EXPECT_FALSE(cb->isCommitted());
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_TRUE(drawable->isPresented());
    ASSERT_TRUE(layer->lastPresentedImage());
    EXPECT_TRUE(layer->lastPresentedImage()->pixels() == bytes);
}

// A pipeline whose fragment function cannot be found must report false and encode nothing, so the
// caller can still use its buffer for other work. Drawing twice checks that a repeated attempt
// fails in the same way as the first.
TEST_F(DrawerTest, FailedPipelineLeavesTheCallersBufferUntouched) {
    DrawerPipeline broken("noSuchFragmentFunction", false);
    auto cb = res().commandQueue->commandBuffer();
    DrawerPipeline::Pass p;
    p.target = res().makeTargetTexture(2, 2);
    p.commandBuffer = cb;
    EXPECT_FALSE(broken.draw(p));
    EXPECT_FALSE(broken.draw(p));
    EXPECT_EQ(cb->encodedStepCount(), 0u);
    EXPECT_FALSE(cb->isCommitted());
}

TEST_F(DrawerTest, TransformDrawerShrinkLeavesOpaqueBlackOutside) {
    auto src = texture(16, 16, solid(16, 16, 200, 100, 50, 255));
    // The target starts as noise, so any pixel the pass failed to write would show up in the
    // comparison.
    auto dst = texture(16, 16, opaque(16, 16, 3));
    TransformDrawer().draw(src, matrixScale(0.5f, 0.5f, 1), dst);
    auto out = read(dst);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Scaling by 0.5 about the centre turns 16 pixels into 8, which cover columns and rows
            // 4 to 11.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            const Bytes expected = inside ? Bytes{200, 100, 50, 255} : Bytes{0, 0, 0, 255};
            ASSERT_TRUE(Bytes(px(out, 16, x, y), px(out, 16, x, y) + 4) == expected) << x << "," << y;
        }
}

// The passes share one target, and each is checked before the next draws. A pass must replace the
// whole contents: blending with what the previous one left would break its comparison.
TEST_F(DrawerTest, TwoTextureFormulasMatchTheirCpuReferences) {
    auto a = premultiplied(W, H, 21), b = premultiplied(W, H, 22), m = greyMask(W, H, 23);
    auto ta = texture(W, H, a), tb = texture(W, H, b), tm = texture(W, H, m);
    auto out = res().makeTargetTexture(W, H);

    // A value of 0.25 moves the first picture a quarter of the way towards the channel-wise
    // maximum: 0.2 against 0.6 gives 0.2 + 0.4 * 0.25 = 0.3. Alpha follows the same rule.
    MaxBlendingMetalDrawer().draw(ta, tb, out, nullptr, {}, {}, nullptr, 0.25f);
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i), y = rgba(b, i);
            Rgba r;
            for (int c = 0; c < 4; ++c)
                r[c] = x[c] + (std::max(x[c], y[c]) - x[c]) * 0.25f;
            return r;
        },
        1, "max blending");

    // Screen formula on all four channels: 0.5 and 0.5 give 0.5 + 0.5 - 0.25 = 0.75, so the sum
    // cannot pass 1.
    DoubleExpoMetalDrawer().draw(ta, tb, out);
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i), y = rgba(b, i);
            Rgba r;
            for (int c = 0; c < 4; ++c)
                r[c] = x[c] + y[c] - x[c] * y[c];
            return r;
        },
        1, "double exposure screen");

    // The mask is inverted: black means full subject (1) and white means background (0). The
    // masked, image masking and overlay references all rely on this.
    auto subject = [&](std::size_t i) { return 1.f - rgba(m, i)[0]; };
    MaskedMetalDrawer().draw(ta, tm, out);
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i);
            const float s = subject(i);
            // The pixels are premultiplied, so colour and alpha are multiplied by the same factor;
            // scaling alpha alone would leave colours brighter than their coverage.
            return Rgba{x[0] * s, x[1] * s, x[2] * s, x[3] * s};
        },
        1, "masked");

    ImageMaskingDrawer().draw(ta, tm, out);
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i);
            const float s = subject(i);
            return Rgba{x[0] * s, x[1] * s, x[2] * s, x[3] * s};
        },
        1, "image masking");

    OverlayDrawer overlay;
    // The default colour is checked before the next line replaces it with a half-strength red that
    // is easy to follow.
    EXPECT_EQ(overlay.overlayColorValue, (std::vector<float>{0.36f, 0.76f, 0.92f, 0.9f}));
    overlay.overlayColorValue = {1, 0, 0, 0.5f};
    overlay.draw(ta, tm, out);
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i);
            // The fourth component of the colour acts as a strength and is multiplied by the
            // subject weight. The tint is first scaled by the picture's own alpha, and that alpha
            // is left unchanged. For an opaque subject pixel with red 0.2, the result is 0.2 + (1
            // - 0.2) * 0.5 = 0.6.
            const float t = subject(i) * 0.5f;
            const float tint[3] = {1, 0, 0};
            Rgba r;
            for (int c = 0; c < 3; ++c)
                r[c] = x[c] + (tint[c] * x[3] - x[c]) * t;
            r[3] = x[3];
            return r;
        },
        1, "overlay");
}

// Both drawers need four colour components. An empty list and a list of three must leave the
// target's earlier contents in place, not even clearing them.
TEST_F(DrawerTest, ShortColourListsDrawNothing) {
    auto ta = texture(W, H, opaque(W, H, 1));
    auto before = opaque(W, H, 2);
    auto out = texture(W, H, before);
    OverlayDrawer overlay;
    overlay.overlayColorValue = {};
    overlay.draw(ta, ta, out);
    ColorExtractMetalDrawer().draw(ta, {1, 0, 0}, out, matrixIdentity());
    EXPECT_TRUE(read(out) == before);
}

TEST_F(DrawerTest, ColorExtractIsLuminanceTimesColourPlacedByTheMatrix) {
    auto a = premultiplied(W, H, 31);
    auto out = res().makeTargetTexture(W, H);
    const std::vector<float> colour = {1.0f, 0.5f, 0.25f, 0.8f};
    ColorExtractMetalDrawer().draw(texture(W, H, a), colour, out, matrixIdentity());
    expectMatches(
        read(out), N,
        [&](std::size_t i) {
            auto x = rgba(a, i);
            // The weights add up to 1, so opaque white has luminance 1 and becomes (0.8, 0.4, 0.2,
            // 0.8) with this colour. The fourth component scales colour and alpha alike, keeping
            // the output premultiplied.
            const float l = 0.299f * x[0] + 0.587f * x[1] + 0.114f * x[2];
            return Rgba{l * colour[0] * colour[3], l * colour[1] * colour[3], l * colour[2] * colour[3],
                        x[3] * colour[3]};
        },
        1, "colour extract");
    // A translation by one full target width moves the picture out of sight.
    ColorExtractMetalDrawer().draw(texture(W, H, a), colour, out, matrixTranslation(2, 0, 0));
    // Uncovered pixels come out fully transparent here, whereas TransformDrawer leaves opaque
    // black.
    EXPECT_TRUE(read(out) == solid(W, H, 0, 0, 0, 0));
}

// The canvas is both first input and target, as when colours are accumulated in place. At value 1
// the result is one of the two input bytes, so no rounding is involved and the tolerance is 0.
TEST_F(DrawerTest, SplitColourAccumulationNeverSamplesItsOwnTarget) {
    auto a = opaque(W, H, 41), b = opaque(W, H, 42);
    auto canvas = texture(W, H, a);
    auto cb = res().commandQueue->commandBuffer();
    MaxBlendingMetalDrawer().draw(canvas, texture(W, H, b), canvas, nullptr, {}, {}, cb, 1.0f);
    cb->commit();
    expectMatches(
        read(canvas), N,
        [&](std::size_t i) {
            auto x = rgba(a, i), y = rgba(b, i);
            return Rgba{std::max(x[0], y[0]), std::max(x[1], y[1]), std::max(x[2], y[2]), 1.f};
        },
        0, "max into its own first input");
}

TEST_F(DrawerTest, BackgroundBlurKeepsTheSubjectSharpAndBlursTheRest) {
    // A sharp checker; its Gaussian blur is computed by the GPU blur; the mask marks the left
    // half as subject (dark).
    const int w = 16, h = 16;
    Bytes checker, mask;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = ((x + y) % 2) ? 255 : 0;
            checker.insert(checker.end(), {v, v, v, 255});
            const std::uint8_t m = x < w / 2 ? 0 : 255;
            mask.insert(mask.end(), {m, m, m, 255});
        }
    auto image = texture(w, h, checker);
    auto blurred = res().makeTargetTexture(w, h);
    auto cb = res().commandQueue->commandBuffer();
    platform::gpu::GaussianBlur(res().device, 2.0f).encode(cb, image, blurred);
    cb->commit();
    auto out = res().makeTargetTexture(w, h);
    BackgroundBlur().draw(image, blurred, texture(w, h, mask), out);
    auto result = read(out);
    auto blurBytes = read(blurred);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* o = px(result, w, x, y);
            // The mask is purely black or white, so each pixel must come from one source: the
            // original checker up to column 7, the blurred picture from column 8.
            const auto* expected = x < w / 2 ? px(checker, w, x, y) : px(blurBytes, w, x, y);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(o[c], expected[c], 1) << x << "," << y;
        }
    // The blur of a checker is close to mid grey away from nothing: sigma 2 flattens it.
    EXPECT_NEAR(px(blurBytes, w, 8, 8)[0], 128, 8);
}

TEST_F(DrawerTest, PhotoPopKeepsHuesInItsRangeAndWrapsThroughZero) {
    // Hues (fractions): 0.95 and 0.03 lie in the red preset's 0.94..0.06; 0.33 (green) does not.
    auto hsvPixel = [](float hue, float s, float v) {
        // Standard HSV to RGB conversion, with chroma c and second channel x. At s = 0.5 and v =
        // 0.8 the largest channel is 0.8 * 255 = 204 and the smallest is 102, whatever the hue.
        const float c = v * s, hp = hue * 6, x = c * (1 - std::fabs(std::fmod(hp, 2.f) - 1));
        float r = 0, g = 0, b = 0;
        if (hp < 1)
            r = c, g = x;
        else if (hp < 2)
            r = x, g = c;
        else if (hp < 3)
            g = c, b = x;
        else if (hp < 4)
            g = x, b = c;
        else if (hp < 5)
            r = x, b = c;
        else
            r = c, b = x;
        const float m = v - c;
        return Bytes{std::uint8_t(std::lround((b + m) * 255)), std::uint8_t(std::lround((g + m) * 255)),
                     std::uint8_t(std::lround((r + m) * 255)), 255};
    };
    Bytes src;
    for (float hue : {0.95f, 0.03f, 0.33f, 0.5f}) {
        auto p = hsvPixel(hue, 0.5f, 0.8f);
        src.insert(src.end(), p.begin(), p.end());
    }
    // The lower hue limit is greater than the upper one, so the range runs from 0.94 through 1 and
    // on to 0.06. A plain low <= hue <= high test would match nothing.
    PhotoPopDrawer::Values red{0.4f, 360, 1.0f, 0.94f, 0.06f, 0.2f, 0.07f};
    auto out = res().makeTargetTexture(4, 1);
    PhotoPopDrawer().draw(texture(4, 1, src), red, out);
    auto result = read(out);
    // HSV saturation from the stored bytes; black returns 0 to avoid dividing by zero.
    auto saturation = [](const std::uint8_t* p) {
        const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
        return mx ? float(mx - mn) / mx : 0.f;
    };
    // Kept: s' = min(1, 0.5 * (1 + 0.4 * 1.0)) = 0.7. Others: s' = 0.5 * (1 - 0.8) = 0.1.
    EXPECT_NEAR(saturation(px(result, 4, 0, 0)), 0.7f, 0.02f);
    EXPECT_NEAR(saturation(px(result, 4, 1, 0)), 0.7f, 0.02f);
    EXPECT_NEAR(saturation(px(result, 4, 2, 0)), 0.1f, 0.02f);
    EXPECT_NEAR(saturation(px(result, 4, 3, 0)), 0.1f, 0.02f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::max({result[i * 4], result[i * 4 + 1], result[i * 4 + 2]}), 204, 1); // value kept
        EXPECT_EQ(result[i * 4 + 3], 255);
    }
}

// The pop pass computed on the CPU in double precision: the same formula as the shader.
std::array<double, 3> popReference(double r, double g, double b, const PhotoPopDrawer::Values& e) {
    // Grey has d = 0 and keeps hue 0, since the divisions below would have no meaning for it.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    double h = 0;
    if (d > 0) {
        // With red largest, (g - b) / d is negative when blue exceeds green. Adding 6 before fmod
        // wraps it: (120, 15, 16) gives -1/105, then about 5.99, then hue 0.998, while (120, 16,
        // 15) gives 0.0016.
        if (mx == r)
            h = std::fmod((g - b) / d + 6.0, 6.0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    const double sat = mx > 0 ? d / mx : 0;
    const double s2 = popSaturation(h, sat, mx, e.effectAmount, e.skinHueTolerance, e.maxSaturationShift,
                                    e.hueLimitLow, e.hueLimitHigh, e.saturationLimitLow, e.valueLimitLow);
    std::array<double, 3> out{};
    // Converts back without branches: each channel reads the hue circle at its own offset, giving
    // a weight of 0 to 1 that s2 blends towards white, scaled by mx. At hue 0 red has weight 1 and
    // stays mx, while green and blue have weight 0 and become mx * (1 - s2).
    const double shifts[3] = {1.0, 2.0 / 3, 1.0 / 3};
    for (int c = 0; c < 3; ++c) {
        const double f = h + shifts[c];
        const double p = std::abs((f - std::floor(f)) * 6 - 3);
        out[c] = mx * (1 + (std::clamp(p - 1, 0.0, 1.0) - 1) * s2);
    }
    return out; // r, g, b
}

TEST_F(DrawerTest, PhotoPopTreatsRedsOnEitherSideOfHueZeroAlike) {
    // Dark reds as in the vessels of a retina: green and blue a level or a few apart, so the
    // hue lies just above 0 or just below 1. Under the blue preset all of them are reds near
    // the skin hue, half desaturated; none may turn grey (a light streak on the dark red).
    const PhotoPopDrawer::Values blue{0.5f, 265, 0.8f, 0.53f, 0.78f, 0.2f, 0.07f};
    // Listed as red, green, blue, and written to the texture in reverse. Several pairs only swap
    // green and blue, which puts the same red on the other side of hue 0.
    const int shades[][3] = {{120, 15, 16}, {120, 16, 15}, {120, 15, 20}, {120, 20, 15}, {90, 10, 14},
                             {90, 14, 10},  {160, 40, 46}, {160, 46, 40}, {200, 90, 40}, {60, 5, 7}};
    const int n = int(std::size(shades));
    Bytes src;
    for (const auto& c : shades)
        src.insert(src.end(), {std::uint8_t(c[2]), std::uint8_t(c[1]), std::uint8_t(c[0]), 255});
    auto out = res().makeTargetTexture(n, 1);
    PhotoPopDrawer().draw(texture(n, 1, src), blue, out);
    auto result = read(out);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto* o = px(result, n, i, 0);
        const auto ref = popReference(shades[i][0] / 255.0, shades[i][1] / 255.0, shades[i][2] / 255.0, blue);
        // No precision loss: the GPU's 8-bit answer is the double-precision one, rounded.
        EXPECT_NEAR(o[2], ref[0] * 255, 1.0);
        EXPECT_NEAR(o[1], ref[1] * 255, 1.0);
        EXPECT_NEAR(o[0], ref[2] * 255, 1.0);
        // The vessels stay red: red well above green and blue.
        if (i < 8) {
            // At least a third of red's original lead must survive: (120, 15, 16) leads by 104, so
            // more than 34 must remain. The last two shades are compared with the reference only.
            EXPECT_GT(o[2] - std::max(o[0], o[1]), (shades[i][0] - std::max(shades[i][1], shades[i][2])) / 3);
        }
    }
}

// The image-level entry point follows the same inverted mask: a subject pixel keeps its bytes, and
// a background pixel loses alpha as well as colour. A null mask yields no image.
TEST_F(DrawerTest, MakeMaskedImageKeepsTheDarkSubject) {
    const int w = 4, h = 2;
    auto photo = image(w, h, solid(w, h, 50, 100, 150, 255));
    Bytes mask;
    for (int i = 0; i < w * h; ++i) {
        const std::uint8_t m = (i % w) < 2 ? 0 : 255; // left half subject
        mask.insert(mask.end(), {m, m, m, 255});
    }
    auto out = MaskedMetalDrawer().makeMaskedImage(photo, image(w, h, mask));
    ASSERT_TRUE(out);
    EXPECT_TRUE(Bytes(out->pixelAt(0, 0), out->pixelAt(0, 0) + 4) == (Bytes{50, 100, 150, 255}));
    EXPECT_TRUE(Bytes(out->pixelAt(3, 1), out->pixelAt(3, 1) + 4) == (Bytes{0, 0, 0, 0}));
    EXPECT_FALSE(MaskedMetalDrawer().makeMaskedImage(photo, nullptr));
}

} // namespace effectstest
