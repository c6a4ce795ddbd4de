/*
 * Checks split colour rendering from its value rules up to the frames shown. Slider values become
 * a radius, angles and a ray count in the model, and sector() turns those into a displacement, a
 * matrix and a colour for each copy of the cut-out. The canvas tests compare the bytes drawn from
 * such a model with a CPU rendering, a two-pass rendering or a fresh canvas. The others follow the
 * timing: a refresh keeps a display link running until one second after the last request, and a
 * frame whose values have not changed runs no pass. Those tests advance the main run loop
 * themselves.
 */
#include "EffectsFixture.h"

#include "effects/core/ColorExtractMetalDrawer.h"
#include "effects/core/MaxBlendingMetalDrawer.h"
#include "effects/core/RefreshManager.h"
#include "effects/core/SplitColorCanvasView.h"
#include "effects/core/SplitColorMetalCanvasView.h"
#include "effects/core/SplitColorProjectModel.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace effectstest {

namespace ui = platform::ui;
using Sector = SplitColorMetalCanvasView::Sector;

constexpr double kSplitPi = std::numbers::pi;

// A model with no GPU objects: the value rules alone.
static SplitColorProjectModel bareModel(double aspect = 1) {
    SplitColorProjectModel m(nullptr, nullptr);
    // With null images the ratio is given by hand. It is height over width: a 100 x 60 photo has
    // 0.6.
    m.aspectRatio = aspect;
    return m;
}

TEST(SplitColorModelTest, SliderValuesByTab) {
    // The blend is ten times the spread, capped at 1: a spread of 0.05 gives 0.5, while 0.1 and
    // 0.7 both give 1.
    struct Case {
        float spread, blend;
    } spreads[] = {{0, 0}, {0.05f, 0.5f}, {0.1f, 1}, {0.7f, 1}};
    auto m = bareModel();
    for (const auto& c : spreads) {
        m.setSliderValue(c.spread, CurrentMode::spread);
        EXPECT_FLOAT_EQ(m.blendValue, c.blend) << c.spread;
        // The float is widened before comparing, because 0.05f as a double is not the same number
        // as 0.05.
        EXPECT_DOUBLE_EQ(m.radius, -double(c.spread));
        EXPECT_FLOAT_EQ(m.sliderValue(CurrentMode::spread), c.spread);
    }
    // A quarter of the slider is a quarter turn, pi / 2. The slider's own position is kept beside
    // the angle.
    m.setSliderValue(0.25f, CurrentMode::angle);
    EXPECT_NEAR(m.offsetAngle, kSplitPi / 2, 1e-12);
    EXPECT_FLOAT_EQ(m.sliderOffsetAngle, 0.25f);
    m.setSliderValue(0.5f, CurrentMode::color);
    EXPECT_NEAR(m.offsetColorAngle, kSplitPi, 1e-12);
    m.setSliderValue(3.9f, CurrentMode::rays);
    EXPECT_EQ(m.totalSplit, 3); // truncated
    EXPECT_EQ(currentModeFromRaw(3), CurrentMode::rays);
    // The modes end at 3, so a raw value of 4 yields no mode instead of a wrong one.
    EXPECT_FALSE(currentModeFromRaw(4));
    EXPECT_EQ(bareModel().totalSplit, 2);
}

TEST(SplitColorModelTest, HueToColourFollowsTheWrittenConversion) {
    // Each sixth of the hue range moves one channel. Hue 0.25 lies halfway between yellow at 1/6
    // and green at 1/3, so red is 0.5; 1.25 wraps round to the same colour; 0.05 * 6 gives green
    // 0.3.
    struct Case {
        double hue;
        float r, g, b;
    } cases[] = {{0, 1, 0, 0},       {1.0 / 6, 1, 1, 0}, {1.0 / 3, 0, 1, 0}, {0.5, 0, 1, 1},
                 {2.0 / 3, 0, 0, 1}, {5.0 / 6, 1, 0, 1}, {0.25, 0.5f, 1, 0}, {1.25, 0.5f, 1, 0},
                 {1.0, 1, 0, 0},     {0.05, 1, 0.3f, 0}};
    for (const auto& c : cases) {
        auto col = SplitColorMetalCanvasView::hueColor(c.hue);
        EXPECT_NEAR(col[0], c.r, 1e-5) << c.hue;
        EXPECT_NEAR(col[1], c.g, 1e-5) << c.hue;
        EXPECT_NEAR(col[2], c.b, 1e-5) << c.hue;
        EXPECT_EQ(col[3], 1.0f);
    }
}

TEST(SplitColorModelTest, SectorsSpreadEvenlyInDirectionAndHue) {
    auto m = bareModel();
    m.setSliderValue(0.4f, CurrentMode::spread);
    m.setSliderValue(0.1f, CurrentMode::angle);
    m.setSliderValue(0.3f, CurrentMode::color);
    // With a single ray, sector 0 takes the model's angle and hue unshifted, so the base values
    // can be checked directly.
    m.totalSplit = 1;
    auto one = SplitColorMetalCanvasView::sector(m, 0);
    EXPECT_NEAR(one.angle, m.offsetAngle, 1e-12);
    EXPECT_NEAR(one.hue, 0.3, 1e-6);
    // The copy moves opposite to its angle (radius = -spread).
    EXPECT_NEAR(one.tx, -0.4 * std::cos(m.offsetAngle), 1e-6);
    EXPECT_NEAR(one.ty, -0.4 * std::sin(m.offsetAngle), 1e-6);
    // In a column-major 4 x 4 matrix, elements 12 and 13 hold the translation and 15 must stay 1.
    EXPECT_FLOAT_EQ(one.transform[12], one.tx);
    EXPECT_FLOAT_EQ(one.transform[13], one.ty);
    EXPECT_FLOAT_EQ(one.transform[15], 1);

    m.totalSplit = 5;
    for (int i = 1; i < 5; ++i) {
        const auto a = SplitColorMetalCanvasView::sector(m, i - 1),
                   b = SplitColorMetalCanvasView::sector(m, i);
        EXPECT_NEAR(b.angle - a.angle, 2 * kSplitPi / 5, 1e-12); // 72 degrees
        // The hue is not wrapped inside the sector: the last of five is 0.3 + 4 * 0.2 = 1.1.
        // Wrapping it there would make the last difference -0.8; the wrap belongs to the colour
        // conversion.
        EXPECT_NEAR(b.hue - a.hue, 0.2, 1e-12);
    }
    // Colour slider 1.0 gives the hues of 0.0.
    m.setSliderValue(0.0f, CurrentMode::color);
    // Sector 2 of 5 has hue 0.4 here and 1.4 with the slider at 1.0, and both must give one
    // colour.
    const auto at0 = SplitColorMetalCanvasView::sector(m, 2).color;
    m.setSliderValue(1.0f, CurrentMode::color);
    const auto at1 = SplitColorMetalCanvasView::sector(m, 2).color;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(at0[std::size_t(c)], at1[std::size_t(c)], 1e-5);
}

TEST(SplitColorModelTest, AspectTwoAtAQuarterTurnMovesHalfADeviceUnit) {
    // The picture is twice as tall as wide, so the vertical shift is divided by 2. On 100 x 200
    // pixels a shift of 1 across and one of 0.5 down are both 50 pixels, which keeps the distance
    // equal in every direction.
    auto m = bareModel(2);
    m.totalSplit = 1;
    m.setSliderValue(1, CurrentMode::spread);
    m.setSliderValue(0.25f, CurrentMode::angle);
    auto s = SplitColorMetalCanvasView::sector(m, 0);
    EXPECT_NEAR(s.angle, kSplitPi / 2, 1e-12);
    // The cosine of pi / 2 is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(s.tx, 0, 1e-6);
    EXPECT_NEAR(std::abs(s.ty), 0.5, 1e-6);
    m.setSliderValue(0, CurrentMode::angle);
    EXPECT_NEAR(std::abs(SplitColorMetalCanvasView::sector(m, 0).tx), 1, 1e-6);
}

// Notes the time of each frame and whether the manager was still running when it arrived, so a
// test can tell the stopping frame from the ones before it.
class RecordingRefreshDelegate : public RefreshManagerDelegate {
public:
    std::vector<double> frames;
    int stops = 0;
    bool runningAtLastFrame = true;
    // Weak, so that the manager and its delegate cannot keep each other alive.
    std::weak_ptr<RefreshManager> manager;
    void refreshManagerDidFire(double fps) override {
        frames.push_back(platform::foundation::RunLoop::main().now());
        // The flag is rewritten at each frame while the manager lives, so after the run it
        // describes the last frame only.
        if (auto m = manager.lock()) runningAtLastFrame = m->isRunning();
        EXPECT_NEAR(fps, 60, 1e-6);
    }
    void refreshManagerDidStop() override { ++stops; }
};

TEST(RefreshManagerTest, RunsUntilOneSecondAfterTheLastRefreshAndReportsTheStoppingFrame) {
    auto& loop = platform::foundation::RunLoop::main();
    // On the virtual clock time moves only when the test advances it, so frame times can be
    // compared exactly.
    loop.useVirtualClock();
    auto d = std::make_shared<RecordingRefreshDelegate>();
    auto m = RefreshManager::create(d, 1.0);
    // The manager needs its delegate to be created, so the link back can be set only afterwards.
    d->manager = m;
    EXPECT_FALSE(m->isRunning());
    loop.advance(0.5);
    EXPECT_TRUE(d->frames.empty()); // idle until asked
    const double start = loop.now();
    m->refresh();
    EXPECT_TRUE(m->isRunning());
    loop.advance(0.6);
    // This moves the end of the run from about 1.0 s to about 1.6 s after the start.
    m->refresh(); // keeps the same link going
    const double last = loop.now();
    loop.advance(3);
    EXPECT_FALSE(m->isRunning());
    EXPECT_EQ(d->stops, 1);
    ASSERT_FALSE(d->frames.empty());
    EXPECT_FALSE(d->runningAtLastFrame); // the delegate hears the stopping frame too
    // The end is noticed only at a frame, so the last one comes after the full second but at most
    // one frame interval late. The tiny extra term below absorbs rounding.
    EXPECT_GT(d->frames.back() - last, 1.0);
    EXPECT_LE(d->frames.back() - last, 1.0 + 1.0 / 60 + 1e-9);
    const double frames = double(d->frames.size());
    // About 1.6 s at 60 frames a second is some 97 frames; a second link started by the second
    // refresh would add many more.
    EXPECT_NEAR(frames, (d->frames.back() - start) * 60, 2);
    loop.advance(2);
    EXPECT_EQ(double(d->frames.size()), frames); // nothing while idle
}

class SplitColorCanvasTest : public EffectsFixture {
protected:
    static constexpr int W = 100, H = 60;
    // Each channel follows its own gradient, so a swapped channel or a flipped axis changes the
    // bytes. No value leaves the byte range: the extremes are 139, 82 and 188.
    static Bytes photo() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                v.insert(v.end(),
                         {std::uint8_t(40 + x), std::uint8_t(200 - 2 * y), std::uint8_t(30 + x + y), 255});
        return v;
    }
    // Subject dark: a disc in the middle, soft at its rim.
    static Bytes mask() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Distances are taken from pixel centres, which makes the disc symmetric about the
                // middle of the picture.
                const double d = std::hypot(x + 0.5 - W / 2.0, y + 0.5 - H / 2.0);
                // The rim is a ramp about 6.4 pixels wide: 0 up to a distance of 12, 120 at 15 and
                // 255 from roughly 18.4 on.
                const auto m = std::uint8_t(std::clamp((d - 12) * 40, 0.0, 255.0));
                v.insert(v.end(), {m, m, m, 255});
            }
        return v;
    }
    // The canvas's container, 300 x 400, showing `model` after its first layout.
    static std::shared_ptr<SplitColorCanvasView>
    laidOutContainer(const std::shared_ptr<SplitColorProjectModel>& model) {
        auto container = ui::make<SplitColorCanvasView>(ui::Rect{{0, 0}, {300, 400}});
        container->projectModel = model;
        // The model is set before this forced layout, because the canvas is made during it from
        // that model.
        container->setNeedsLayout();
        container->layoutIfNeeded();
        return container;
    }
    // Bilinear, clamped edges, as the GPU samples; pixels of `src` premultiplied (b, g, r, a).
    static std::array<double, 4> sample(const Bytes& src, double u, double v) {
        // Half a pixel is taken off because samples sit at pixel centres: u = 0.005 on a width of
        // 100 gives fx = 0, exactly the first pixel.
        const double fx = u * W - 0.5, fy = v * H - 0.5;
        // The floor must come before the cast. At the left edge fx = -0.3 has to give -1 with a
        // weight of 0.7 for its right neighbour; a bare cast would give 0.
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double ax = fx - x0, ay = fy - y0;
        std::array<double, 4> out{};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // Clamping repeats the border pixels, so a sample near the edge does not darken.
                const int x = std::clamp(x0 + i, 0, W - 1), y = std::clamp(y0 + j, 0, H - 1);
                const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                for (int c = 0; c < 4; ++c)
                    out[std::size_t(c)] += w * src[std::size_t((y * W + x) * 4 + c)] / 255.0;
            }
        return out;
    }
    // The clamp keeps the cast within a byte, and rounding goes to the nearest level: 0.5 * 255 =
    // 127.5 becomes 128.
    static std::uint8_t unorm(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
    // The frame on the CPU: copies placed by their sector, luminance x colour, maximum, mix.
    static Bytes reference(const SplitColorProjectModel& m, const Bytes& masked) {
        // Zero is the neutral start for a maximum, so the first copy passes through unchanged.
        Bytes acc(masked.size(), 0);
        for (int i = 0; i < m.totalSplit; ++i) {
            const auto s = SplitColorMetalCanvasView::sector(m, i);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Turns the pixel centre into device coordinates and takes off the copy's
                    // shift, which gives the place in the unshifted picture to read. Rows run
                    // downwards and device y upwards, so row 0 of 60 is at about +0.983.
                    const double nx = (x + 0.5) / W * 2 - 1 - s.tx, ny = 1 - (y + 0.5) / H * 2 - s.ty;
                    std::array<std::uint8_t, 4> px{0, 0, 0, 0};
                    // Pixels that the shifted copy does not cover stay zero and so have no effect
                    // on the maximum.
                    if (std::abs(nx) < 1 && std::abs(ny) < 1) {
                        const auto c = sample(masked, (nx + 1) / 2, (1 - ny) / 2);
                        // The samples are in b, g, r, a order, so c[2] is red. The weights add up
                        // to 1, which makes white keep full luminance.
                        const double l = 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0];
                        // The sector's colour is in r, g, b order and is written out as b, g, r.
                        // Alpha is copied without tint.
                        px = {unorm(l * s.color[2]), unorm(l * s.color[1]), unorm(l * s.color[0]),
                              unorm(c[3])};
                    }
                    for (int k = 0; k < 4; ++k) {
                        auto& a = acc[std::size_t((y * W + x) * 4 + k)];
                        a = std::max(a, px[std::size_t(k)]);
                    }
                }
        }
        Bytes out(masked.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The cut-out takes part in the maximum, so a copy can only brighten it. With 0 in the
            // cut-out, 200 in the copies and a blend of 0.5 the result is 100.
            const double a = masked[i] / 255.0, b = std::max(masked[i], acc[i]) / 255.0;
            out[i] = unorm(a + (b - a) * m.blendValue);
        }
        return out;
    }
};

TEST_F(SplitColorCanvasTest, AFrameMatchesItsCpuReference) {
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    ASSERT_TRUE(model && model->maskedImageModel);
    // The cut-out the passes sample is the one the model's picture (the reference's) holds.
    EXPECT_EQ(res().makeImage(model->maskedImageModel->texturMTL, true)->pixels(),
              model->maskedImageModel->picture()->pixels());
    EXPECT_DOUBLE_EQ(model->aspectRatio, 0.6);
    model->totalSplit = 3;
    // A spread above 0.1 brings the blend to 1, so the copies count in full in this comparison.
    model->setSliderValue(0.2f, CurrentMode::spread);
    model->setSliderValue(0.1f, CurrentMode::angle);
    model->setSliderValue(0.3f, CurrentMode::color);
    auto canvas = ui::make<SplitColorMetalCanvasView>(model);
    ASSERT_TRUE(canvas->isReadyToDraw);
    canvas->render(*model);
    auto out = res().makeImage(canvas->finalViewTexture, true);
    ASSERT_TRUE(out);
    const auto want = reference(*model, model->maskedImageModel->picture()->pixels());
    const auto got = out->pixels();
    int worst = 0, tinted = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
    // GPU filtering and CPU arithmetic in doubles round differently, so two levels per byte are
    // tolerated.
    EXPECT_LE(worst, 2);
    // The copies put colour where the masked photo had none.
    const auto masked = model->maskedImageModel->picture()->pixels();
    // Starting at 3 and stepping by 4 visits the alpha bytes only. It counts pixels outside the
    // subject that a copy has covered.
    for (std::size_t i = 3; i < got.size(); i += 4)
        tinted += masked[i] == 0 && got[i] > 100;
    EXPECT_GT(tinted, 200);
    // Saved over black: opaque, colours kept.
    auto saved = canvas->renderedImage();
    ASSERT_TRUE(saved);
    const auto sp = saved->pixels();
    // The colours are premultiplied, so laying them over black leaves them as they are and only
    // alpha becomes 255.
    for (std::size_t i = 0; i < sp.size(); ++i)
        ASSERT_EQ(sp[i], i % 4 == 3 ? 255 : got[i]) << i;
}

TEST_F(SplitColorCanvasTest, AHundredFramesAllocateNoTexture) {
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    model->totalSplit = 5;
    model->setSliderValue(0.2f, CurrentMode::spread);
    auto canvas = ui::make<SplitColorMetalCanvasView>(model);
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded(); // first frame, drawables made
    // The same read-back comes before both counts, so they are taken in the same state.
    res().makeImage(canvas->finalViewTexture, true);
    const auto before = platform::gpu::liveTextureStatistics().liveTextures;
    for (int i = 0; i < 100; ++i) {
        // The value changes for every frame, from 0.1 to 0.199, because a frame with unchanged
        // values would be skipped and prove nothing.
        model->setSliderValue(0.1f + 0.001f * float(i), CurrentMode::spread);
        canvas->render(*model);
    }
    res().makeImage(canvas->finalViewTexture, true);
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, before);
}

TEST_F(SplitColorCanvasTest, SpreadZeroShowsTheMaskedPhotoAlone) {
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    // At spread 0 the blend is 0, so the mix returns the cut-out byte for byte although the model
    // still has two rays.
    auto canvas = ui::make<SplitColorMetalCanvasView>(model);
    canvas->render(*model);
    EXPECT_TRUE(res().makeImage(canvas->finalViewTexture, true)->pixels() ==
                model->maskedImageModel->picture()->pixels());
}

TEST_F(SplitColorCanvasTest, ATextureThatCannotBeMadeLeavesTheCanvasNotReady) {
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    const int tooWide = res().device->maxTextureSize() + 1;
    // The photo is swapped only after the model has made its cut-out from the valid one, so the
    // failure happens in the canvas and not in the model.
    model->originalImageModel->image = Image::create(tooWide, 1, solid(tooWide, 1, 0, 0, 0, 255));
    auto canvas = ui::make<SplitColorMetalCanvasView>(model);
    EXPECT_FALSE(canvas->isReadyToDraw);
    canvas->render(*model); // nothing, no crash
    EXPECT_EQ(canvas->renderCount, 0);
}

TEST_F(SplitColorCanvasTest, ContainerRendersAtDisplayRateOnlyWhileValuesChange) {
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    auto container = laidOutContainer(model);
    auto canvas = container->splitColorMetalCanvasView;
    ASSERT_TRUE(canvas && container->refreshManager);
    EXPECT_EQ(container->refreshManager->duration, 1.0);
    EXPECT_FALSE(container->refreshManager->isRunning());
    container->refresh();
    platform::foundation::RunLoop::main().advance(0.5);
    const int during = canvas->renderCount;
    // Half a second at 60 frames a second; renderCount counts the frames asked for even though no
    // value changes here.
    EXPECT_NEAR(during, 30, 2);
    platform::foundation::RunLoop::main().advance(2);
    const int after = canvas->renderCount;
    EXPECT_NEAR(after, 62, 2); // until 1.0 s after the change, then the stopping frame
    // The link has stopped by now, so two more seconds must leave the count where it is.
    platform::foundation::RunLoop::main().advance(2);
    EXPECT_EQ(canvas->renderCount, after);
    EXPECT_EQ(container->originalImage(), model->originalImageModel->image);
}

TEST_F(SplitColorCanvasTest, UnchangedFramesRunNoPassAndEachChangeShowsItsFreshPicture) {
    auto& loop = platform::foundation::RunLoop::main();
    auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    auto container = laidOutContainer(model);
    auto canvas = container->splitColorMetalCanvasView;
    ASSERT_TRUE(canvas);
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded(); // the first frame, shown
    // Two counters are kept apart: renderCount rises with each frame asked for, passCount only
    // when the GPU has work to do.
    int passes = canvas->passCount;
    ASSERT_GT(passes, 0);
    container->refresh();
    loop.advance(0.5);
    EXPECT_GT(canvas->renderCount, 20);   // the frames are asked for...
    EXPECT_EQ(canvas->passCount, passes); // ...and the one already shown is not drawn again

    // The changes add up, since the model is not put back between them. Both spread values are
    // above 0.1, so moving from 0.3 to 0.5 must be noticed through the displacement and not
    // through the blend.
    struct Change {
        CurrentMode mode;
        float value;
    } changes[] = {{CurrentMode::spread, 0.3f},
                   {CurrentMode::spread, 0.5f}, // the displacement alone: the blend stays 1
                   {CurrentMode::angle, 0.2f},
                   {CurrentMode::color, 0.7f},
                   {CurrentMode::rays, 4}};
    double lastRefresh = 0;
    for (const auto& c : changes) {
        passes = canvas->passCount;
        model->setSliderValue(c.value, c.mode);
        container->refresh();
        lastRefresh = loop.now();
        // One frame interval is enough for the running link to deliver the new picture.
        loop.advance(1.0 / 60);
        EXPECT_GT(canvas->passCount, passes) << int(c.mode);
        // A new canvas has no earlier frame to reuse, so what it draws is the reference for the
        // current values.
        auto fresh = ui::make<SplitColorMetalCanvasView>(model);
        fresh->render(*model);
        const auto want = read(fresh->finalViewTexture);
        EXPECT_TRUE(read(canvas->finalViewTexture) == want) << int(c.mode);
        // The texture and the presented image are checked separately: a correct texture that was
        // never presented would fail only here.
        auto shown = canvas->drawingLayer->lastPresentedImage();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->pixels() == want) << int(c.mode);
        passes = canvas->passCount;
        // The link goes on for about 12 more frames in this time, and none of them may run a pass.
        loop.advance(0.2);
        EXPECT_EQ(canvas->passCount, passes) << int(c.mode);
    }
    // The link's life is unchanged: it runs until 1.0 s after the last refresh, then stops,
    // and the stopping frame (the picture shown already) draws nothing.
    loop.advance(lastRefresh + 0.99 - loop.now());
    EXPECT_TRUE(container->refreshManager->isRunning());
    // This reaches about 1.027 s after the last refresh, just past the full second plus one frame
    // by which the link must have stopped.
    loop.advance(1.0 / 60 + 0.02);
    EXPECT_FALSE(container->refreshManager->isRunning());
    EXPECT_EQ(canvas->passCount, passes);
}

TEST_F(SplitColorCanvasTest, OneMaxBlendedPassPerRayGivesTheTwoPassPictureByteForByte) {
    // The frame as an extract into a cleared texture and a separate max pass per ray (two
    // accumulation textures alternating) would make it.
    auto twoPass = [&](const SplitColorProjectModel& m) {
        auto masked = m.maskedImageModel->texturMTL;
        auto split = res().makeTargetTexture(W, H), acc = res().makeTargetTexture(W, H),
             other = res().makeTargetTexture(W, H), out = res().makeTargetTexture(W, H);
        // The first maximum reads this texture before any draw has written to it, so it must start
        // at zero. The other targets are written before they are read.
        res().clear(acc, {0, 0, 0, 0});
        for (int i = 0; i < m.totalSplit; ++i) {
            const auto s = SplitColorMetalCanvasView::sector(m, i);
            ColorExtractMetalDrawer().draw(masked, {s.color[0], s.color[1], s.color[2], s.color[3]}, split,
                                           s.transform);
            MaxBlendingMetalDrawer().draw(acc, split, other);
            // The maximum cannot be written into a texture it is reading, so it goes into the
            // other one. After the swap acc holds the result so far, for the next ray or the final
            // mix.
            std::swap(acc, other);
        }
        // The last pass mixes between the cut-out and its maximum with the copies, using the
        // model's blend.
        MaxBlendingMetalDrawer().draw(masked, acc, out, nullptr, {}, {}, nullptr, m.blendValue);
        return read(out);
    };
    // Spreads that move the copies partly off the picture; soft subject edges.
    for (const auto& [rays, spread, angle, colour] : std::vector<std::tuple<int, float, float, float>>{
             {1, 0.2f, 0.1f, 0.3f}, {3, 0.05f, 0.4f, 0.9f}, {5, 0.6f, 0.25f, 0.0f}}) {
        auto model = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
        model->totalSplit = rays;
        // The spread of 0.05 gives a blend of 0.5 and so tests the partial mix; the other two give
        // a full blend. A spread of 0.6 along the horizontal would move a copy by 30 of the 100
        // pixels.
        model->setSliderValue(spread, CurrentMode::spread);
        model->setSliderValue(angle, CurrentMode::angle);
        model->setSliderValue(colour, CurrentMode::color);
        auto canvas = ui::make<SplitColorMetalCanvasView>(model);
        canvas->render(*model);
        EXPECT_TRUE(read(canvas->finalViewTexture) == twoPass(*model)) << rays << " rays, spread " << spread;
    }
}

TEST_F(SplitColorCanvasTest, FramesWhileChangingArePreviewsAtTheScreensSizeAndTheLastOneIsFullSize) {
    // The photo is much wider than its 300-point container, so it is shown with fewer pixels than
    // it has and a smaller preview is worth drawing.
    const int w = 1300, h = 50;
    Bytes px = opaque(w, h, 3), mk;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t m = (x > 500 && x < 800) ? 0 : 255;
            mk.insert(mk.end(), {m, m, m, 255});
        }
    auto model = SplitColorProjectModel::create(image(w, h, px), image(w, h, mk));
    auto window = ui::Window::create(ui::Rect{{0, 0}, {375, 667}});
    window->makeKeyAndVisible();
    auto container = ui::make<SplitColorCanvasView>(ui::Rect{{0, 0}, {300, 400}});
    container->projectModel = model;
    window->addSubview(container);
    // The model and the place in the window must both be set before this layout, which creates the
    // canvas read on the next line.
    window->layoutIfNeededRecursive();
    auto canvas = container->splitColorMetalCanvasView;
    ASSERT_TRUE(canvas);
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded(); // the first frame, full size
    // Full-size renders made so far; the checks below count from here.
    const int full = canvas->renderCount;
    const auto shownSize = canvas->onScreenPixelSize({double(w), double(h)});
    ASSERT_LT(shownSize.width, w); // the fitted photo is smaller on screen than its pixels
    model->setSliderValue(0.3f, CurrentMode::spread);
    container->refresh();
    platform::foundation::RunLoop::main().advance(0.5);
    // While the link is running only previews may be drawn, so the full-size count must not move.
    EXPECT_EQ(canvas->renderCount, full);
    EXPECT_NEAR(canvas->previewRenderCount, 30, 2);
    ASSERT_TRUE(canvas->previewCanvas);
    EXPECT_EQ(canvas->previewCanvas->width(), int(shownSize.width));
    EXPECT_EQ(canvas->drawingLayer->drawableSize(), shownSize);
    // Counted once previews are under way, so the textures of the preview canvas are already
    // included.
    const auto textures = platform::gpu::liveTextureStatistics().liveTextures;
    platform::foundation::RunLoop::main().advance(0.3);
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, textures); // previews allocate none
    // Now 1.8 s have passed since the refresh, so the link has stopped and exactly one full-size
    // render must have followed the previews.
    platform::foundation::RunLoop::main().advance(1.0);
    EXPECT_EQ(canvas->renderCount, full + 1);
    // The frame shown last is the full-size render of the current values.
    auto shown = canvas->drawingLayer->lastPresentedImage();
    auto current = res().makeImage(canvas->finalViewTexture, true);
    ASSERT_TRUE(shown && current);
    EXPECT_TRUE(shown->pixels() == current->pixels());
    // Comparing with a new canvas shows that the closing frame used the current spread and not
    // values left from a preview.
    auto fresh = ui::make<SplitColorMetalCanvasView>(model);
    fresh->render(*model);
    EXPECT_TRUE(res().makeImage(fresh->finalViewTexture, true)->pixels() == current->pixels());
    container->removeFromSuperview();
}

} // namespace effectstest
