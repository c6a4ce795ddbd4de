// The image-filter engine against its CPU references: every standard filter's formula,
// the lookup table's identity, frame hand-over (two inputs in either order, groups,
// capture), render scale and the view that shows frames.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/filters/BrightnessFilter.h"
#include "platform/gl/filters/ContrastFilter.h"
#include "platform/gl/filters/ExposureFilter.h"
#include "platform/gl/filters/FilterGroup.h"
#include "platform/gl/filters/FilterImageView.h"
#include "platform/gl/filters/GaussianBlurFilter.h"
#include "platform/gl/filters/HighlightShadowFilter.h"
#include "platform/gl/filters/HueFilter.h"
#include "platform/gl/filters/LookupFilter.h"
#include "platform/gl/filters/RGBFilter.h"
#include "platform/gl/filters/SaturationFilter.h"
#include "platform/gl/filters/SharpenFilter.h"
#include "platform/gl/filters/StillImageSource.h"
#include "platform/gl/filters/ToneCurveFilter.h"
#include "platform/gl/filters/WhiteBalanceFilter.h"
#include "platform/graphics/ImageUtils.h"
#include "tests/support/FilterReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace filterenginetest {
namespace {

using namespace platform::gl;
using platform::graphics::Image;
using platform::graphics::ImagePtr;

class FilterEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "no OpenGL ES context on this machine";
    }

    // The image through one filter, captured.
    static ImagePtr through(const ImagePtr& image, const std::shared_ptr<ShaderFilter>& filter) {
        auto source = StillImageSource::create(image);
        source->addTarget(filter);
        filter->useNextFrameForImageCapture();
        source->processImage();
        return filter->imageFromCurrentFramebuffer();
    }
};

// A smooth colour grade written as a table, so the lookup filter has something to do.
ImagePtr gradeLookupImage() {
    auto identity = filterref::fromImage(filterref::identityLookupImage());
    for (std::size_t i = 0; i < identity.rgba.size(); i += 4) {
        float* p = &identity.rgba[i];
        const float r = p[0], g = p[1], b = p[2];
        p[0] = std::min(1.0f, 0.1f + 0.8f * r + 0.1f * g * b);
        p[1] = g * g;
        p[2] = 0.5f * b + 0.3f * r;
    }
    filterref::quantize(identity);
    return filterref::toImage(identity);
}

// Collects the error lines logged while it lives (from any thread).
class FilterErrorLog {
public:
    FilterErrorLog() {
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level level, const std::string& line) {
                std::lock_guard lock(m_mutex);
                if (level == platform::foundation::log::Level::Error) m_errors.push_back(line);
            });
    }
    ~FilterErrorLog() { platform::foundation::log::setSink({}); }
    std::vector<std::string> errors() {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

struct FilterCase {
    std::string name;
    std::function<std::shared_ptr<ShaderFilter>()> make;
    std::function<filterref::Pixels(const filterref::Pixels&)> reference;
    int tolerance = 2;
};

std::vector<ToneCurve::Point> sCurve() {
    return {{0, 0}, {0.25, 0.15}, {0.5, 0.5}, {0.75, 0.88}, {1, 1}};
}

std::vector<FilterCase> filterCases() {
    using filterref::Pixels;
    std::vector<FilterCase> cases;
    for (float v : {-0.3f, 0.25f})
        cases.push_back({"brightness " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<BrightnessFilter>();
                             f->setBrightness(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::brightness(p, v); }});
    for (float v : {0.0f, 1.6f})
        cases.push_back({"saturation " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<SaturationFilter>();
                             f->setSaturation(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::saturation(p, v); }});
    for (float v : {0.5f, 1.5f})
        cases.push_back({"contrast " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<ContrastFilter>();
                             f->setContrast(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::contrast(p, v); }});
    for (float v : {36.0f, -120.0f, 180.0f})
        cases.push_back({"hue " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<HueFilter>();
                             f->setHue(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::hue(p, v); }});
    for (float v : {0.7f, -0.5f, 3.5f})
        cases.push_back({"sharpen " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<SharpenFilter>();
                             f->setSharpness(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::sharpen(p, v); }});
    for (auto [t, tint] : {std::pair{3000.0f, 0.0f}, {7000.0f, 0.0f}, {5000.0f, 60.0f}, {4000.0f, -100.0f}})
        cases.push_back({"white balance " + std::to_string(t) + " " + std::to_string(tint),
                         [t, tint] {
                             auto f = std::make_shared<WhiteBalanceFilter>();
                             f->setTemperature(t);
                             f->setTint(tint);
                             return f;
                         },
                         [t, tint](const Pixels& p) { return filterref::whiteBalance(p, t, tint); }});
    for (float v : {0.4f, 1.8f})
        cases.push_back({"rgb " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<RGBFilter>();
                             f->setRed(v);
                             f->setGreen(v);
                             f->setBlue(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::rgb(p, v, v, v); }});
    for (auto [s, h] : {std::pair{0.8f, 1.0f}, {0.0f, 0.3f}, {1.0f, 0.0f}})
        cases.push_back({"highlight shadow " + std::to_string(s) + " " + std::to_string(h),
                         [s, h] {
                             auto f = std::make_shared<HighlightShadowFilter>();
                             f->setShadows(s);
                             f->setHighlights(h);
                             return f;
                         },
                         [s, h](const Pixels& p) { return filterref::highlightShadow(p, s, h); }});
    for (float v : {-1.0f, 1.5f})
        cases.push_back({"exposure " + std::to_string(v),
                         [v] {
                             auto f = std::make_shared<ExposureFilter>();
                             f->setExposure(v);
                             return f;
                         },
                         [v](const Pixels& p) { return filterref::exposure(p, v); }});
    cases.push_back({"tone curve composite and red",
                     [] {
                         auto f = std::make_shared<ToneCurveFilter>();
                         f->setCompositeControlPoints(sCurve());
                         f->setRedControlPoints({{0, 0.1}, {0.6, 0.8}, {1, 0.9}});
                         return f;
                     },
                     [](const Pixels& p) {
                         return filterref::toneCurve(
                             p, filterref::curveTables(sCurve(), {{0, 0.1}, {0.6, 0.8}, {1, 0.9}}, {}, {}));
                     },
                     0});
    for (double sigma : {1.5, 4.0, 12.0})
        cases.push_back({"gaussian blur " + std::to_string(sigma),
                         [sigma] {
                             auto f = std::make_shared<GaussianBlurFilter>();
                             f->setBlurRadiusInPixels(sigma);
                             return f;
                         },
                         [sigma](const Pixels& p) { return filterref::gaussianBlur(p, sigma); }});
    return cases;
}

TEST_F(FilterEngineTest, EveryFilterMatchesItsCpuReference) {
    const ImagePtr pattern = filterref::testPattern(64, 48);
    const auto input = filterref::fromImage(pattern);
    // No filter logs an error on the way, the blur's reduction pass included (it works
    // from gl_FragCoord and has no texture coordinate attribute).
    FilterErrorLog log;
    for (const auto& c : filterCases()) {
        SCOPED_TRACE(c.name);
        auto filter = c.make();
        ASSERT_TRUE(filter->isProgramValid());
        auto out = through(pattern, filter);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), 64);
        ASSERT_EQ(out->pixelHeight(), 48);
        auto diff = filterref::compare(out, filterref::toImage(c.reference(input)));
        EXPECT_LE(diff.maximum, c.tolerance);
    }
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(FilterEngineTest, LookupTableMatchesItsReferenceAndTheIdentityKeepsColours) {
    // 17 levels a channel, then 10,000 random colours, through the identity table.
    std::vector<std::uint8_t> px;
    auto push = [&](int r, int g, int b) {
        px.insert(px.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(r), 255});
    };
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                push(std::min(255, r * 16), std::min(255, g * 16), std::min(255, b * 16));
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i)
        push(random() % 256, random() % 256, random() % 256);
    while (px.size() % (4 * 128))
        push(0, 0, 0);
    auto colours = Image::create(128, static_cast<int>(px.size() / 4 / 128), px);

    auto identityFilter = std::make_shared<LookupFilter>();
    auto lutSource = StillImageSource::create(filterref::identityLookupImage());
    lutSource->addTarget(identityFilter, 1);
    lutSource->processImage();
    auto out = through(colours, identityFilter);
    ASSERT_TRUE(out);
    EXPECT_LE(filterref::compare(out, colours).maximum, 1);

    // A real grade against the CPU lookup, on the pattern and on the colours above. Both
    // compute in float, so only colours whose exact value lies within a hair of half a level
    // may round apart; a shader computing at reduced precision (a texel read at the
    // sampler's default low precision, say) rounds a few percent of them the other way.
    auto grade = gradeLookupImage();
    auto gradeFilter = std::make_shared<LookupFilter>();
    auto gradeSource = StillImageSource::create(grade);
    gradeSource->addTarget(gradeFilter, 1);
    for (const ImagePtr& input : {filterref::testPattern(64, 48), colours}) {
        gradeSource->processImage();
        auto graded = through(input, gradeFilter);
        auto expected =
            filterref::toImage(filterref::lookup(filterref::fromImage(input), filterref::fromImage(grade)));
        auto diff = filterref::compare(graded, expected);
        EXPECT_LE(diff.maximum, 1);
        EXPECT_GE(diff.withinFraction(0), 0.999);
    }
}

// A photo of the size of one let go goes into that photo's texture, and a new table frame
// replaces the table the filter kept: each result shows the new pixels, and no texture is
// left behind.
TEST_F(FilterEngineTest, NewPhotosAndTablesReplaceTheOnesLetGo) {
    auto& context = FilterContext::shared();
    context.purgeFramebufferCache();
    const int texturesBefore = context.liveTextureCount();
    const ImagePtr pattern = filterref::testPattern(64, 48);
    const ImagePtr other = filterref::photoLike(64, 48);
    auto lookup = std::make_shared<LookupFilter>();
    const std::vector<ImagePtr> tables{gradeLookupImage(), filterref::identityLookupImage()};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const ImagePtr& photo = round % 2 ? other : pattern;
        const ImagePtr& table = tables[static_cast<std::size_t>(round / 2)];
        auto tableSource = StillImageSource::create(table);
        tableSource->addTarget(lookup, 1);
        tableSource->processImage();
        auto out = through(photo, lookup);
        tableSource->removeAllTargets();
        auto expected =
            filterref::toImage(filterref::lookup(filterref::fromImage(photo), filterref::fromImage(table)));
        EXPECT_LE(filterref::compare(out, expected).maximum, 1);
    }
    lookup.reset();
    context.purgeFramebufferCache();
    EXPECT_EQ(context.liveTextureCount(), texturesBefore);
}

// Per-pixel filters in a row run as one pass, rounded to levels once at its end; a filter
// reading neighbours starts a pass (on the frame drawn so far) but may head one.
TEST_F(FilterEngineTest, ConsecutivePerPixelFiltersShareOnePass) {
    const ImagePtr photo = filterref::testPattern(64, 48);
    auto table = StillImageSource::create(gradeLookupImage());
    auto sharpen = std::make_shared<SharpenFilter>();
    sharpen->setSharpness(0.7f);
    auto lookup = std::make_shared<LookupFilter>();
    auto brighter = std::make_shared<BrightnessFilter>();
    brighter->setBrightness(0.1f);
    auto hue = std::make_shared<HueFilter>();
    hue->setHue(36);
    auto contrast = std::make_shared<ContrastFilter>();
    contrast->setContrast(1.3f);
    auto curve = std::make_shared<ToneCurveFilter>();
    curve->setCompositeControlPoints(sCurve());
    auto last = std::make_shared<SharpenFilter>();
    last->setSharpness(0.1f);
    const std::vector<std::shared_ptr<ShaderFilter>> chain{sharpen,  lookup, brighter, hue,
                                                           contrast, curve,  last};
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->addTarget(chain[i + 1]);
    table->addTarget(lookup, 1);
    auto source = StillImageSource::create(photo);
    source->addTarget(sharpen);
    last->useNextFrameForImageCapture();
    table->processImage();
    const std::size_t before = FilterContext::passesDrawn();
    source->processImage();
    EXPECT_EQ(FilterContext::passesDrawn() - before, 2u);
    auto out = last->imageFromCurrentFramebuffer();
    ASSERT_TRUE(out);

    namespace ref = filterref;
    auto firstPass = ref::toneCurve(
        ref::contrast(ref::hue(ref::brightness(ref::lookup(ref::sharpen(ref::fromImage(photo), 0.7f, false),
                                                           ref::fromImage(gradeLookupImage()), false),
                                               0.1f, false),
                               36.0f, false),
                      1.3f, false),
        filterref::curveTables(sCurve(), {}, {}, {}));
    auto diff = ref::compare(out, ref::toImage(ref::sharpen(firstPass, 0.1f)));
    // Within a pass the colour stays in float on both sides; the tone curve's table steps
    // and the sharpening after it widen a driver's float error of a fraction of a level.
    EXPECT_LE(diff.mean, 0.2);
    EXPECT_LE(diff.maximum, 4);
}

TEST_F(FilterEngineTest, ProgramsAreBuiltOnceAndSharedByEveryFilterOfTheirKind) {
    const ImagePtr photo = filterref::testPattern(32, 24);
    auto run = [&](float brightness) {
        auto first = std::make_shared<BrightnessFilter>();
        first->setBrightness(brightness);
        auto blur = std::make_shared<GaussianBlurFilter>();
        blur->setBlurRadiusInPixels(2);
        first->addTarget(blur);
        auto source = StillImageSource::create(photo);
        source->addTarget(first);
        blur->useNextFrameForImageCapture();
        source->processImage();
        return blur->imageFromCurrentFramebuffer();
    };
    auto brighter = run(0.2f);
    const std::size_t programs = FilterContext::shared().programCount();
    auto darker = run(-0.2f);
    EXPECT_EQ(FilterContext::shared().programCount(), programs);
    // Each filter wrote its own uniforms into the shared program.
    const auto input = filterref::fromImage(photo);
    EXPECT_LE(filterref::compare(brighter, filterref::toImage(filterref::gaussianBlur(
                                               filterref::brightness(input, 0.2f), 2.0)))
                  .maximum,
              2);
    EXPECT_LE(filterref::compare(darker, filterref::toImage(filterref::gaussianBlur(
                                             filterref::brightness(input, -0.2f), 2.0)))
                  .maximum,
              2);
}

// Counts the frames it gets.
class CountingTarget : public FilterTarget {
public:
    void newFrame(FilterFrame frame, int) override {
        ++frames;
        lastScale = frame.renderScale;
        lastWidth = frame.framebuffer->width();
    }
    int frames = 0;
    double lastScale = 0;
    int lastWidth = 0;
};

TEST_F(FilterEngineTest, TwoInputFilterDrawsOnceBothInputsBroughtAFrameInEitherOrder) {
    const ImagePtr photo = filterref::testPattern(32, 24);
    auto lookup = std::make_shared<LookupFilter>();
    auto counter = std::make_shared<CountingTarget>();
    lookup->addTarget(counter);
    auto photoSource = StillImageSource::create(photo);
    auto lutSource = StillImageSource::create(gradeLookupImage());
    photoSource->addTarget(lookup, 0);
    lutSource->addTarget(lookup, 1);

    photoSource->processImage();
    photoSource->processImage();
    EXPECT_EQ(counter->frames, 0); // the table never came
    lutSource->processImage();
    EXPECT_EQ(counter->frames, 1);

    lookup->useNextFrameForImageCapture();
    lutSource->processImage();
    photoSource->processImage();
    EXPECT_EQ(counter->frames, 2);
    auto tableFirst = lookup->imageFromCurrentFramebuffer();
    lookup->useNextFrameForImageCapture();
    photoSource->processImage();
    lutSource->processImage();
    auto photoFirst = lookup->imageFromCurrentFramebuffer();
    EXPECT_EQ(counter->frames, 3);
    ASSERT_TRUE(tableFirst && photoFirst);
    EXPECT_EQ(filterref::compare(tableFirst, photoFirst).maximum, 0);
    EXPECT_EQ(tableFirst->pixelWidth(), 32); // the photo's size, not the table's
    // A capture is read once.
    EXPECT_EQ(lookup->imageFromCurrentFramebuffer(), nullptr);
}

TEST_F(FilterEngineTest, GroupFeedsItsInitialFiltersAndOutputsItsTerminalOne) {
    const ImagePtr photo = filterref::testPattern(64, 48);
    auto group = std::make_shared<FilterGroup>();
    auto brighter = std::make_shared<BrightnessFilter>();
    brighter->setBrightness(0.2f);
    auto contrast = std::make_shared<ContrastFilter>();
    contrast->setContrast(1.4f);
    group->addFilter(brighter);
    group->addFilter(contrast);
    brighter->addTarget(contrast);
    group->setInitialFilters({brighter});
    group->setTerminalFilter(contrast);
    auto counter = std::make_shared<CountingTarget>();
    group->addTarget(counter);
    EXPECT_EQ(contrast->targets().size(), 1u);

    auto source = StillImageSource::create(photo);
    source->addTarget(group);
    group->useNextFrameForImageCapture();
    source->processImage();
    auto out = group->imageFromCurrentFramebuffer();
    auto in = filterref::fromImage(photo);
    EXPECT_LE(filterref::compare(
                  out, filterref::toImage(filterref::contrast(filterref::brightness(in, 0.2f), 1.4f)))
                  .maximum,
              2);
    EXPECT_EQ(counter->frames, 1);
    group->removeAllTargets();
    source->processImage();
    EXPECT_EQ(counter->frames, 1);
}

TEST_F(FilterEngineTest, CaptureIsUprightAndFiltersAtDefaultsHandTheFrameOn) {
    // A photo stored sideways with a marked corner: the frame is upright, its top-left
    // stays top-left.
    std::vector<std::uint8_t> px(8 * 4 * 4, 0);
    for (std::size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    px[2] = 255; // stored (0, 0) red
    auto stored = Image::create(8, 4, px, 1.0, platform::graphics::Orientation::Right);
    auto upright = platform::graphics::ImageUtils::drawUpright(stored);
    for (auto filter : std::vector<std::shared_ptr<ShaderFilter>>{std::make_shared<HueFilter>(),
                                                                  std::make_shared<BrightnessFilter>()}) {
        auto out = through(stored, filter);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), 4);
        EXPECT_EQ(out->pixelHeight(), 8);
        EXPECT_EQ(filterref::compare(out, upright).maximum, 0);
    }
}

TEST_F(FilterEngineTest, TranslucentPixelsKeepTheirStraightColourThroughTheEngine) {
    // Frames hold straight colour while images are premultiplied: the upload and the
    // read-back convert only the pixels that are not opaque, opaque ones go through as
    // stored. Every alpha level with distinct colours, one row fully opaque.
    const int w = 64, h = 8;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            const unsigned a = y == 0 ? 255u : static_cast<unsigned>((x * 4 + y * 37) % 256);
            const unsigned straight[3] = {(x * 13u + 40) % 256, (y * 31u + x * 3) % 256,
                                          (255u - x * 4) % 256};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((straight[c] * a + 127) / 255);
            p[3] = static_cast<std::uint8_t>(a);
        }
    const ImagePtr image = Image::create(w, h, px);
    auto brighter = std::make_shared<BrightnessFilter>();
    brighter->setBrightness(0.2f);
    const auto expected = filterref::toImage(filterref::brightness(filterref::fromImage(image), 0.2f));
    auto out = through(image, brighter);
    ASSERT_TRUE(out);
    int worst = 0;
    for (std::size_t i = 0; i < px.size(); ++i)
        worst = std::max(worst, std::abs(int(out->data()[i]) - int(expected->data()[i])));
    EXPECT_LE(worst, 1);
    // The source's own frame read back unchanged: the round trip is exact to a level.
    auto source = StillImageSource::create(image);
    source->useNextFrameForImageCapture();
    source->processImage();
    auto same = source->imageFromCurrentFramebuffer();
    ASSERT_TRUE(same);
    worst = 0;
    for (std::size_t i = 0; i < px.size(); ++i)
        worst = std::max(worst, std::abs(int(same->data()[i]) - int(px[i])));
    EXPECT_LE(worst, 1);
}

// A filter whose declared uniform its shader does not have (a misspelling of the brightness
// shader's), drawn in a pass of its own or as a stage of a shared one.
class MisspeltUniformFilter : public ShaderFilter {
public:
    MisspeltUniformFilter(bool perPixel, const char* name)
        : ShaderFilter("brightness"), m_perPixel(perPixel),
          m_value(declareUniform<FilterUniform::Kind::Float>(name)) {
        setUniform(m_value, 0.5f);
    }

protected:
    bool isPerPixel() const override { return m_perPixel; }

private:
    bool m_perPixel;
    FloatUniform m_value;
};

TEST_F(FilterEngineTest, AUniformTheShaderLacksFailsTheFiltersLoad) {
    ASSERT_TRUE(FilterContext::missingUniformFailsLoad()) << "the tests build with the check on";
    const ImagePtr photo = filterref::testPattern(16, 12);
    for (bool perPixel : {false, true}) {
        SCOPED_TRACE(perPixel ? "per-pixel stage" : "own pass");
        // Spelt right, the filter loads and draws its formula.
        auto right = std::make_shared<MisspeltUniformFilter>(perPixel, "brightness");
        EXPECT_TRUE(right->isProgramValid());
        auto drawn = through(photo, right);
        ASSERT_TRUE(drawn);
        EXPECT_GT(filterref::compare(drawn, photo).maximum, 100);
        // Misspelt, it does not load and hands on nothing, rather than the photo unchanged.
        auto wrong = std::make_shared<MisspeltUniformFilter>(perPixel, "brightnes");
        EXPECT_FALSE(wrong->isProgramValid());
        EXPECT_FALSE(through(photo, wrong));
    }
}

TEST_F(FilterEngineTest, ReducedRenderSizeScalesPixelUnitParameters) {
    const ImagePtr photo = filterref::photoLike(128, 96);
    auto source = StillImageSource::create(photo);
    source->setRenderSize(64, 48);
    auto blur = std::make_shared<GaussianBlurFilter>();
    blur->setBlurRadiusInPixels(8); // full-photo pixels: 4 at half size
    auto counter = std::make_shared<CountingTarget>();
    blur->addTarget(counter);
    source->addTarget(blur);
    blur->useNextFrameForImageCapture();
    source->processImage();
    EXPECT_DOUBLE_EQ(counter->lastScale, 0.5);
    auto out = blur->imageFromCurrentFramebuffer();
    auto reduced = platform::graphics::ImageUtils::resize(photo, 64, 48);
    auto expected = filterref::toImage(filterref::gaussianBlur(filterref::fromImage(reduced), 4.0));
    EXPECT_LE(filterref::compare(out, expected).maximum, 2);

    // Back to full size: no scaling.
    source->setRenderSize(0, 0);
    source->processImage();
    EXPECT_DOUBLE_EQ(counter->lastScale, 1.0);
    EXPECT_EQ(counter->lastWidth, 128);
}

TEST_F(FilterEngineTest, SeveralThreadsRenderAtOnceEachGettingItsOwnResult) {
    const ImagePtr photo = filterref::testPattern(64, 48);
    const auto input = filterref::fromImage(photo);
    std::vector<ImagePtr> results(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            auto filter = std::make_shared<BrightnessFilter>();
            filter->setBrightness(0.05f * t - 0.1f);
            results[static_cast<std::size_t>(t)] = through(photo, filter);
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_LE(filterref::compare(results[static_cast<std::size_t>(t)],
                                     filterref::toImage(filterref::brightness(input, 0.05f * t - 0.1f)))
                      .maximum,
                  1)
            << t;
}

TEST_F(FilterEngineTest, ViewShowsFramesOnTheMainQueueAspectFit) {
    auto view = FilterImageView::create({{0, 0}, {100, 50}});
    view->contentScaleFactor = 2;
    EXPECT_EQ(view->pixelWidth(), 200);
    EXPECT_EQ(view->pixelHeight(), 100);
    EXPECT_FALSE(view->userInteractionEnabled);
    auto source = StillImageSource::create(filterref::testPattern(64, 48));
    auto filter = std::make_shared<ContrastFilter>();
    filter->setContrast(1.2f);
    source->addTarget(filter);
    filter->addTarget(view);
    source->processImage();
    EXPECT_EQ(view->image(), nullptr); // not before the main queue runs
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 64);
    EXPECT_EQ(view->shownFrameCount(), 1);
}

// Where the view draws a preview, in whole screen pixels of the view (hand-worked): a
// preview within a pixel or two of the view's proportions covers every pixel of it; a
// picture of other proportions keeps its bands.
TEST(FilterImageViewTest, APreviewWithinAPixelOfTheViewCoversEveryPixel) {
    struct Case {
        const char* what;
        platform::graphics::Size image;
        platform::graphics::Size bounds;
        double scale;
        double x0, y0, x1, y1; // drawn rectangle in pixels
    };
    const Case cases[] = {
        // 390 x 260 fitted, 1/6 pt (half a pixel) short at the top: that row was left bare.
        {"half a pixel at the top", {1200, 800}, {390, 260 + 1.0 / 3}, 3, 0, 0, 1170, 781},
        // 374.33 x 249 fitted, 1/3 pt short at each side: both side columns were left bare.
        {"a third of a point at the sides", {451, 300}, {375, 249}, 2, 0, 0, 750, 498},
        // 400 x 299.81 at 2.625: 0.25 px short at the top and bottom (the view ends mid-pixel).
        {"a screen of 2.625", {1050, 787}, {400, 300}, 2.625, 0, 0, 1050, 787.5},
        // 389.33 x 195 fitted: a whole pixel short at each side, a preview of 1168 x 585 pixels
        // for a canvas of 1170 x 585.
        {"a pixel at each side", {1168, 585}, {390, 195}, 3, 0, 0, 1170, 585},
        {"an exact fit", {200, 100}, {100, 50}, 2, 0, 0, 200, 100},
        // A band of 3 pixels is the picture's own proportions: kept (outward to whole pixels).
        {"bands of three pixels", {200, 94}, {100, 50}, 2, 0, 3, 200, 97},
        {"bands of another proportion", {200, 100}, {100, 100}, 2, 0, 50, 200, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FilterImageView::drawingRect(c.image, {{0, 0}, c.bounds}, c.scale);
        EXPECT_NEAR(r.x() * c.scale, c.x0, 1e-6);
        EXPECT_NEAR(r.y() * c.scale, c.y0, 1e-6);
        EXPECT_NEAR(r.maxX() * c.scale, c.x1, 1e-6);
        EXPECT_NEAR(r.maxY() * c.scale, c.y1, 1e-6);
    }
}

// The view on screen: under a preview half a pixel short of its top, nothing of what lies
// beneath shows along any edge.
TEST_F(FilterEngineTest, ViewLeavesNoEdgeRowOfWhatLiesBeneath) {
    auto view = FilterImageView::create({{0, 0}, {390, 260 + 1.0 / 3}});
    view->contentScaleFactor = 3;
    view->setBackgroundColor(platform::graphics::Color::fromBytes(255, 0, 255));
    auto source = StillImageSource::create(filterref::testPattern(1200, 800));
    source->addTarget(view);
    source->processImage();
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(view->image());
    // What lies beneath changes colour between two shots: only a bare pixel changes.
    auto onMagenta = view->snapshotImage(3);
    view->setBackgroundColor(platform::graphics::Color::fromBytes(0, 255, 0));
    auto onGreen = view->snapshotImage(3);
    ASSERT_TRUE(onMagenta && onGreen);
    ASSERT_EQ(onMagenta->pixelWidth(), 1170);
    ASSERT_EQ(onMagenta->pixelHeight(), 781);
    const int w = onMagenta->pixelWidth(), h = onMagenta->pixelHeight();
    auto bareAt = [&](int x, int y) {
        return std::memcmp(onMagenta->pixelAt(x, y), onGreen->pixelAt(x, y), 4) != 0;
    };
    int bare = 0;
    for (int x = 0; x < w; ++x)
        bare += bareAt(x, 0) + bareAt(x, h - 1);
    for (int y = 0; y < h; ++y)
        bare += bareAt(0, y) + bareAt(w - 1, y);
    EXPECT_EQ(bare, 0);
}

struct CurveCase {
    std::vector<ToneCurve::Point> points;
    bool valid;
};

TEST(ToneCurveTest, PointsMustRiseInXByTheMinimumGap) {
    const std::vector<CurveCase> cases = {
        {{{0, 0}, {1, 1}}, true},
        {{{0, 0}, {0.5, 0.7}, {1, 1}}, true},
        {{{0, 0}}, false},                                   // one point
        {{{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}, false},   // equal x
        {{{0, 0}, {0.5, 0.2}, {0.505, 0.3}, {1, 1}}, false}, // closer than the gap
        {{{0, 0}, {0.6, 0.5}, {0.4, 0.6}, {1, 1}}, false},   // out of order
        {{{0, 0}, {1.2, 1}}, false},                         // outside 0..1
        {{{0, 0}, {0.5, std::nan("")}, {1, 1}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ToneCurve::make(cases[i].points).has_value(), cases[i].valid) << i;
    auto filter = ToneCurveFilter();
    EXPECT_FALSE(filter.setCompositeControlPoints({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}));
    EXPECT_TRUE(filter.compositeCurve().isIdentity()); // the refused curve changed nothing
}

TEST(ToneCurveTest, SplinePassesThePointsIsFlatBeyondTheEndsAndTheCompositeComesLast) {
    auto straight = ToneCurve::make({{0, 0}, {0.3, 0.3}, {0.7, 0.7}, {1, 1}});
    ASSERT_TRUE(straight);
    EXPECT_TRUE(straight->isIdentity());

    auto bent = *ToneCurve::make({{0.2, 0.1}, {0.5, 0.7}, {0.8, 0.75}});
    EXPECT_NEAR(bent.valueAt(0.5), 0.7, 1e-12);
    EXPECT_NEAR(bent.valueAt(0.2), 0.1, 1e-12);
    EXPECT_EQ(bent.valueAt(0.0), 0.1);  // flat to the left at the first point's height
    EXPECT_EQ(bent.valueAt(1.0), 0.75); // and to the right at the last point's
    // Natural ends: the curvature vanishes at the end points, so the curve leaves the first
    // point along its secant-like slope without overshooting 0..1.
    for (int i = 0; i <= 100; ++i) {
        const double y = bent.valueAt(i / 100.0);
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 1.0);
    }
    // Channel first, then composite: a red curve that doubles (and holds at white), a
    // composite that halves. Up to half-level the two orders agree (100 -> 200 -> 100 either
    // way); above it they part: channel first, 200 -> 255 -> 128; composite first it would be
    // 200 -> 100 -> 200. Green has no curve of its own: the composite alone.
    auto half = *ToneCurve::make({{0, 0}, {1, 0.5}});
    auto twice = *ToneCurve::make({{0, 0}, {0.5, 1}});
    auto tables = ToneCurve::channelTables(half, twice, ToneCurve(), ToneCurve());
    struct Level {
        std::size_t level, channel;
        int expected;
    };
    for (const Level& l :
         {Level{100, 0, 100}, Level{200, 0, 128}, Level{255, 0, 128}, Level{200, 1, 100}, Level{255, 2, 128}})
        EXPECT_EQ(tables[l.level][l.channel], l.expected) << "level " << l.level << " channel " << l.channel;
    // The same tables as the reference worked out from the points by itself.
    const auto reference = filterref::curveTables(half.points(), twice.points(), {}, {});
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_EQ(tables[i][k], reference[i][k]) << "level " << i << " channel " << k;
}

} // namespace
} // namespace filterenginetest
