#include "EffectsFixture.h"
#include "PopReference.h"

#include "effects/core/PhotoPopCanvasView.h"
#include "effects/core/PhotoPopEffect.h"
#include "effects/core/PhotoPopMetalCanvas.h"
#include "effects/core/PhotoPopProjectModel.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <array>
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
        const double s2 = popSaturation(h, s, v, e.effectAmount, e.skinHueTolerance, e.maxSaturationShift,
                                        e.hueLimitLow, e.hueLimitHigh, e.saturationLimitLow, e.valueLimitLow);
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

// Red on a real apple whose reds lie either side of the red swatch's upper hue limit and
// whose grain wanders across it: neighbouring pixels of much the same colour must come out
// much the same, not one red and the next grey.
TEST_F(PhotoPopCanvasTest, RedOnAnAppleStaysSmoothWhereThePhotoIs) {
    auto decoded = platform::graphics::ImageCodec::decodeFile(std::string(PHOTO_FIXTURES_DIR) + "/apple.jpg");
    ASSERT_TRUE(decoded.image);
    auto model = PhotoPopProjectModel::create(decoded.image, PhotoPopEffectType::red);
    auto canvas = ui::make<PhotoPopMetalCanvas>(model);
    canvas->draw();
    auto out = canvas->renderedImage();
    ASSERT_TRUE(out);
    const int w = out->pixelWidth(), h = out->pixelHeight();
    auto hsv = [](const std::uint8_t* p) {
        const double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
        const double mx = std::max({r, g, b}), d = mx - std::min({r, g, b});
        double hue = 0;
        if (d > 0)
            hue = mx == r   ? std::fmod((g - b) / d + 6, 6) / 6
                  : mx == g ? ((b - r) / d + 2) / 6
                            : ((r - g) / d + 4) / 6;
        return std::array<double, 3>{hue, mx > 0 ? d / mx : 0, mx};
    };
    int apple = 0, speckles = 0;
    double keptSaturation = 0;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const auto in = hsv(decoded.image->pixelAt(x, y));
            if (in[1] < 0.4 || (in[0] > 0.12 && in[0] < 0.9)) continue; // the apple's reds only
            ++apple;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            double inAround = 0, outAround = 0;
            for (int i = 0; i < 4; ++i) {
                inAround += hsv(decoded.image->pixelAt(nx[i], ny[i]))[1] / 4;
                outAround += hsv(out->pixelAt(nx[i], ny[i]))[1] / 4;
            }
            const double sOut = hsv(out->pixelAt(x, y))[1];
            keptSaturation += sOut;
            if (std::abs(in[1] - inAround) < 0.08 && std::abs(sOut - outAround) > 0.2) ++speckles;
        }
    ASSERT_GT(apple, w * h / 4) << "the apple fills much of the photo";
    EXPECT_LT(double(speckles) / apple, 0.002) << speckles << " speckles in " << apple << " apple pixels";
    EXPECT_GT(keptSaturation / apple, 0.3) << "the apple keeps its colour";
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
