#include "EffectsFixture.h"

#include "effects/core/PhotoPopCanvasView.h"
#include "effects/core/PhotoPopEffect.h"
#include "effects/core/PhotoPopMetalCanvas.h"
#include "effects/core/PhotoPopProjectModel.h"
#include "platform/gpu/MetalLayer.h"

#include <algorithm>
#include <cmath>

namespace effectstest {

namespace ui = platform::ui;

TEST(PhotoPopPresetsTest, TheNinePresetsVerbatimInRawValueOrder) {
    struct Row {
        PhotoPopEffectType type;
        float v[7];
        double r, g, b, a;
    };
    using T = PhotoPopEffectType;
    const Row rows[] = {
        {T::none, {0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0},
        {T::red, {0.4f, 360, 1.0f, 0.94f, 0.06f, 0.2f, 0.07f}, 1, 0, 0, 1},
        {T::orange, {0.5f, 68, 0.8f, 0.0f, 0.19f, 0.2f, 0.07f}, 1, 0.5, 0, 1},
        {T::yellow, {0.5f, 68, 0.8f, 0.11f, 0.19f, 0.2f, 0.07f}, 1, 1, 0, 1},
        {T::green, {0.5f, 50, 0.7f, 0.18f, 0.45f, 0.1f, 0.07f}, 0, 1, 0, 1},
        {T::cyan, {0.5f, 154, 0.8f, 0.43f, 0.57f, 0.2f, 0.07f}, 0, 1, 1, 1},
        {T::blue, {0.5f, 265, 0.8f, 0.53f, 0.78f, 0.2f, 0.07f}, 0, 0, 1, 1},
        {T::magenta, {0.5f, 285, 0.9f, 0.78f, 0.97f, 0.2f, 0.07f}, 1, 0, 1, 1},
        {T::purple, {0.5f, 288, 0.8f, 0.64f, 0.8f, 0.2f, 0.07f}, 0.5, 0, 0.5, 1},
    };
    const auto& all = allPhotoPopEffectTypes();
    ASSERT_EQ(all.size(), 9u);
    const auto& collection = PhotoPopEffectsCollection::shared();
    EXPECT_EQ(collection.effectModelDict.size(), 9u);
    for (int r = 0; r < 9; ++r) {
        const auto& row = rows[r];
        EXPECT_EQ(all[std::size_t(r)], row.type);
        EXPECT_EQ(photoPopEffectTypeFromRaw(r), row.type);
        auto e = collection.effect(row.type);
        const float got[7] = {e->effectAmount, e->skinHueTolerance,   e->maxSaturationShift, e->hueLimitLow,
                              e->hueLimitHigh, e->saturationLimitLow, e->valueLimitLow};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], row.v[i]) << "row " << r << " value " << i;
        EXPECT_EQ(e->color, platform::graphics::Color(row.r, row.g, row.b, row.a)) << "row " << r;
    }
    EXPECT_FALSE(photoPopEffectTypeFromRaw(9));
    EXPECT_FALSE(photoPopEffectTypeFromRaw(-1));
    // One collection, one preset object per type.
    EXPECT_EQ(&PhotoPopEffectsCollection::shared(), &collection);
    EXPECT_EQ(PhotoPopEffectsCollection::shared().effect(T::blue), collection.effect(T::blue));

    PhotoPopProjectModel model(nullptr, T::red);
    model.updateEffect(T::cyan);
    EXPECT_EQ(model.effectType, T::cyan);
    EXPECT_EQ(model.photoPopEffect, collection.effect(T::cyan));
}

// The pop formula of the shader, on the CPU (premultiplied in, premultiplied out).
static Bytes popReference(const Bytes& src, const PhotoPopEffect& e) {
    Bytes out(src.size());
    for (std::size_t i = 0; i < src.size(); i += 4) {
        const double a = src[i + 3] / 255.0;
        if (a <= 0) {
            std::copy(src.begin() + long(i), src.begin() + long(i) + 4, out.begin() + long(i));
            continue;
        }
        const double r = src[i + 2] / 255.0 / a, g = src[i + 1] / 255.0 / a, b = src[i] / 255.0 / a;
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
        double h = 0;
        if (d > 0) {
            if (mx == r)
                h = std::fmod((g - b) / d + 6.0, 6.0);
            else if (mx == g)
                h = (b - r) / d + 2;
            else
                h = (r - g) / d + 4;
            h /= 6;
        }
        const double s = mx > 0 ? d / mx : 0, v = mx;
        const bool inHue = e.hueLimitLow <= e.hueLimitHigh ? (h >= e.hueLimitLow && h <= e.hueLimitHigh)
                                                           : (h >= e.hueLimitLow || h <= e.hueLimitHigh);
        double s2;
        if (inHue && s >= e.saturationLimitLow && v >= e.valueLimitLow) {
            s2 = std::min(1.0, s * (1 + e.effectAmount * e.maxSaturationShift));
        } else {
            double k = std::clamp(e.effectAmount * 2.0, 0.0, 1.0);
            // Skin hues spared half, round the hue circle, fading out over a second width.
            const double around = std::abs(h - 0.07), distance = std::min(around, 1 - around);
            const double w = e.skinHueTolerance / 360.0 * 0.1;
            const double t = std::clamp((distance - w) / w, 0.0, 1.0);
            k *= 1 - 0.5 * (1 - t * t * (3 - 2 * t));
            s2 = s * (1 - k);
        }
        auto channel = [&](double offset) {
            const double p = std::abs(std::fmod(h + offset, 1.0) * 6 - 3);
            return v * (1 + (std::clamp(p - 1, 0.0, 1.0) - 1) * s2);
        };
        const double rgb[3] = {channel(1.0), channel(2.0 / 3), channel(1.0 / 3)};
        out[i + 2] = std::uint8_t(std::lround(rgb[0] * a * 255));
        out[i + 1] = std::uint8_t(std::lround(rgb[1] * a * 255));
        out[i] = std::uint8_t(std::lround(rgb[2] * a * 255));
        out[i + 3] = src[i + 3];
    }
    return out;
}

// A hue wheel: hue across (0..1), saturation down the rows, a dim row at the bottom.
static Bytes hueWheel(int w, int h) {
    Bytes v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double hue = (x + 0.37) / w, s = 0.15 + 0.85 * y / std::max(1, h - 2),
                         val = y == h - 1 ? 0.05 : 0.9;
            auto c = [&](double o) {
                const double p = std::abs(std::fmod(hue + o, 1.0) * 6 - 3);
                return std::uint8_t(
                    std::lround(val * (1 + (std::clamp(p - 1, 0.0, 1.0) - 1) * std::min(1.0, s)) * 255));
            };
            v.insert(v.end(), {c(1.0 / 3), c(2.0 / 3), c(1.0), 255});
        }
    return v;
}

using PhotoPopCanvasTest = EffectsFixture;

TEST_F(PhotoPopCanvasTest, EveryPresetMatchesTheReferenceAndNoneCopiesExactly) {
    const int w = 120, h = 6;
    const auto wheel = hueWheel(w, h);
    auto model = PhotoPopProjectModel::create(image(w, h, wheel), PhotoPopEffectType::none);
    ASSERT_TRUE(model);
    auto canvas = ui::make<PhotoPopMetalCanvas>(model);
    ASSERT_TRUE(canvas->canvas);
    EXPECT_EQ(canvas->frame(), (ui::Rect{{0, 0}, {double(w), double(h)}}));
    for (auto type : allPhotoPopEffectTypes()) {
        model->updateEffect(type);
        canvas->draw();
        auto out = canvas->renderedImage();
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), w);
        EXPECT_EQ(out->pixelHeight(), h);
        const auto got = out->pixels();
        if (type == PhotoPopEffectType::none) {
            EXPECT_TRUE(got == wheel) << "none copies the photo byte for byte";
            continue;
        }
        const auto want = popReference(wheel, *model->photoPopEffect);
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
        EXPECT_LE(worst, 2) << "preset " << int(type);
    }
    // Red keeps the hues on both sides of 0: the first and last columns stay saturated.
    model->updateEffect(PhotoPopEffectType::red);
    canvas->draw();
    auto red = canvas->renderedImage();
    auto sat = [&](int x, int y) {
        const auto* p = red->pixelAt(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    };
    EXPECT_GT(sat(0, 3), 150);
    EXPECT_GT(sat(w - 2, 3), 150);
    EXPECT_LT(sat(w / 3, 3), 60); // green goes grey
}

TEST_F(PhotoPopCanvasTest, ContainerFitsThePhotoAndComparesWithIt) {
    auto photo = image(40, 20, opaque(40, 20));
    auto model = PhotoPopProjectModel::create(photo, PhotoPopEffectType::red);
    auto container = ui::make<PhotoPopCanvasView>(ui::Rect{{0, 0}, {200, 300}});
    container->projectModel = model;
    container->setNeedsLayout();
    container->layoutIfNeeded();
    ASSERT_TRUE(container->photoPopMetalCanvas);
    EXPECT_EQ(container->canvasSize, (ui::Size{40, 20}));
    EXPECT_DOUBLE_EQ(container->scrollView->zoomScale(), 5);
    EXPECT_EQ(container->originalImage(), photo);
    // The first layout of the canvas draws the first frame and presents it.
    container->photoPopMetalCanvas->setNeedsLayout();
    container->photoPopMetalCanvas->layoutIfNeeded();
    EXPECT_EQ(container->photoPopMetalCanvas->renderCount, 1);
    ASSERT_TRUE(container->photoPopMetalCanvas->drawingLayer->lastPresentedImage());
    EXPECT_EQ(container->photoPopMetalCanvas->drawingLayer->lastPresentedImage()->pixelWidth(), 40);
}

TEST_F(PhotoPopCanvasTest, LaidOutFramesGoStraightToTheScreenAndASaveReadsTheSamePixels) {
    const int w = 120, h = 6;
    auto model = PhotoPopProjectModel::create(image(w, h, hueWheel(w, h)), PhotoPopEffectType::red);
    auto canvas = ui::make<PhotoPopMetalCanvas>(model);
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded();                            // the first frame, on screen
    auto unshown = ui::make<PhotoPopMetalCanvas>(model); // never laid out: renders into `canvas`
    for (auto type : {PhotoPopEffectType::blue, PhotoPopEffectType::none, PhotoPopEffectType::green}) {
        model->updateEffect(type);
        canvas->draw();
        auto saved = canvas->renderedImage(); // waits for the GPU
        auto shown = canvas->drawingLayer->lastPresentedImage();
        ASSERT_TRUE(saved && shown);
        EXPECT_TRUE(shown->pixels() == saved->pixels()) << "preset " << int(type);
        unshown->draw();
        EXPECT_TRUE(unshown->renderedImage()->pixels() == saved->pixels()) << "preset " << int(type);
    }
}

} // namespace effectstest
