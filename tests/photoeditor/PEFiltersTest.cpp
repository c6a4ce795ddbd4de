// The photo editor's own filters: the vignette's inner and outer brightness around its
// circle, and the selective blur's sharp circle, 20 % step and full blur.

#include "photoeditor/PEGaussianSelectiveBlurFilter.h"
#include "photoeditor/PEVignetteFilter.h"
#include "platform/foundation/Log.h"
#include "platform/gl/filters/StillImageSource.h"
#include "tests/support/FilterReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tintora {
namespace {

namespace gl = platform::gl;
using platform::graphics::ImagePtr;

class PEFiltersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl::FilterContext::shared().isAvailable())
            GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    template <class F> static ImagePtr through(const ImagePtr& image, const std::shared_ptr<F>& filter) {
        auto source = gl::StillImageSource::create(image);
        source->addTarget(filter);
        filter->useNextFrameForImageCapture();
        source->processImage();
        return filter->imageFromCurrentFramebuffer();
    }
    // Red level of the pixel at (x, y).
    static int red(const ImagePtr& image, int x, int y) { return image->pixelAt(x, y)[2]; }
};

TEST_F(PEFiltersTest, VignetteShiftsByTheSmoothstepOfTheDistance) {
    // A mid-grey 201 x 101 photo (the centre is a pixel centre), circle of radius r = 40 px
    // at the centre: end = r / W.
    const int w = 201, h = 101;
    const double r = 40;
    const auto grey = filterref::checkerboard(w, h, 1000, 128, 128);
    struct Case {
        const char* name;
        double inner, outer;
        double distance; // from the centre, along the row
        double shift;    // expected change of the level, in 0..1 units
    };
    const double x = 1 / 1.8, t = x * x * (3 - 2 * x); // smoothstep(0, 1.8 r, r) = 0.583
    const std::vector<Case> cases = {
        {"outer -1 on the circle's edge", 0, -1, r, t * -0.8},
        {"outer -1 at 1.8 r", 0, -1, 1.8 * r, -0.8},
        {"inner +1 at the centre", 1, 0, 0, 0.8},
        {"inner +1 on the edge", 1, 0, r, (1 - t) * 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = std::make_shared<PEVignetteFilter>();
        filter->setVignetteStart(0);
        filter->setVignetteEnd(r / w);
        filter->setImageSize({double(w), double(h)});
        filter->setInnerBrightness(c.inner);
        filter->setOuterBrightness(c.outer);
        auto out = through(grey, filter);
        ASSERT_TRUE(out);
        // The pixel whose centre lies at that distance to the right of the centre.
        const int x = w / 2 + static_cast<int>(std::lround(c.distance));
        const double expected = std::clamp(128 + c.shift * 255, 0.0, 255.0);
        EXPECT_NEAR(red(out, x, h / 2), expected, 2.0);
    }
    EXPECT_NEAR(t, 0.583, 0.001);
}

TEST_F(PEFiltersTest, VignetteColourAndBlurAspectRatioChangeNothing) {
    const auto pattern = filterref::testPattern(64, 48);
    auto plain = std::make_shared<PEVignetteFilter>();
    plain->setImageSize({64, 48});
    plain->setOuterBrightness(-0.5);
    plain->setInnerBrightness(0.2);
    auto coloured = std::make_shared<PEVignetteFilter>();
    coloured->setImageSize({64, 48});
    coloured->setOuterBrightness(-0.5);
    coloured->setInnerBrightness(0.2);
    coloured->setVignetteColor({0.1f, 0.9f, 0.3f});
    auto a = through(pattern, plain);
    EXPECT_EQ(filterref::compare(a, through(pattern, coloured)).maximum, 0);
    // Levels worked by hand on a flat grey 128: the default circle (start 0.5 px, end 0.25
    // of the width, so full outer shift from 1.8 x 0.25 x 64 = 28.8 px) gives the centre
    // pixel (0.71 px from the centre) 128 + 0.2 x 0.8 x 255 = 168.8 and the corner pixel
    // (39.3 px out) 128 - 0.5 x 0.8 x 255 = 26, with or without the colour.
    const auto grey = filterref::checkerboard(64, 48, 1000, 128, 128);
    for (const auto& filter : {plain, coloured}) {
        auto out = through(grey, filter);
        ASSERT_TRUE(out);
        EXPECT_NEAR(red(out, 32, 24), 168.8, 2.0);
        EXPECT_NEAR(red(out, 0, 0), 26, 2.0);
        EXPECT_NEAR(red(out, 63, 47), 26, 2.0);
        EXPECT_EQ(out->pixelAt(0, 0)[0], out->pixelAt(0, 0)[2]) << "the vignette stays grey";
        EXPECT_EQ(out->pixelAt(0, 0)[1], out->pixelAt(0, 0)[2]) << "the vignette stays grey";
    }

    auto blur = PEGaussianSelectiveBlurFilter::create();
    blur->setImageSize({64, 48});
    auto first = through(pattern, blur);
    EXPECT_NEAR(blur->aspectRatio(), 64.0 / 48.0, 1e-9); // taken from the input size
    blur->setAspectRatio(0.25);
    EXPECT_TRUE(blur->hasOverriddenAspectRatio());
    EXPECT_EQ(filterref::compare(first, through(pattern, blur)).maximum, 0);
    EXPECT_DOUBLE_EQ(blur->aspectRatio(), 0.25); // a new input size no longer changes it
}

TEST_F(PEFiltersTest, SelectiveBlurIsSharpInsideTwentyPercentJustBeyondAndBlurredOutside) {
    // One-pixel squares of black and white: the blur turns them an even grey.
    const int w = 240, h = 120;
    auto stripes = filterref::checkerboard(w, h, 1, 0, 255);
    auto filter = PEGaussianSelectiveBlurFilter::create();
    filter->setBlurRadiusInPixels(6);
    filter->setImageSize({double(w), double(h)});
    filter->setExcludeCirclePoint({0.5, 0.5});
    filter->setExcludeCircleRadius(80.0 / w); // R = 80 px
    filter->setExcludeBlurSize(40.0 / w);     // B = 40 px
    auto out = through(stripes, filter);
    ASSERT_TRUE(out);
    const int cx = w / 2, cy = h / 2;
    // Pixel centres at d from the centre (120, 60) along the row: x + 0.5 - 120 = d; and
    // up the column: 60 - (y + 0.5) = d (the circle is round in pixels, whatever the
    // picture's shape).
    auto sharpAt = [&](int x, int y) { return int(stripes->pixelAt(x, y)[2]); };
    // The blur of one-pixel black and white squares is an even grey, 127.5; between B and R
    // the share of blur is 0.2 + 0.8 (d - B) / (R - B), worked here for each distance.
    const struct {
        double d;
        double blurShare;
    } cases[] = {{0.5, 0},     {20.5, 0},    {39.5, 0}, {41.5, 0.23}, {50.5, 0.41},
                 {60.5, 0.61}, {70.5, 0.81}, {85.5, 1}, {100.5, 1}};
    for (const auto& c : cases) {
        const int along = static_cast<int>(c.d - 0.5);
        const int x = cx + along;
        EXPECT_NEAR(red(out, x, cy), sharpAt(x, cy) + c.blurShare * (127.5 - sharpAt(x, cy)), 6)
            << "row, d = " << c.d;
        const int y = cy - 1 - along;
        if (y >= 6) {
            EXPECT_NEAR(red(out, cx, y), sharpAt(cx, y) + c.blurShare * (127.5 - sharpAt(cx, y)), 6)
                << "column, d = " << c.d;
        }
    }
}

TEST_F(PEFiltersTest, SettersWriteTheirConsoleLinesAtDebugLevel) {
    std::vector<std::pair<platform::foundation::log::Level, std::string>> lines;
    platform::foundation::log::setSink([&](platform::foundation::log::Level level, const std::string& line) {
        lines.emplace_back(level, line);
    });
    auto vignette = std::make_shared<PEVignetteFilter>();
    vignette->setImageSize({1, 1}); // the default size writes nothing
    EXPECT_TRUE(lines.empty());
    vignette->setImageSize({2048, 1536});
    auto blur = PEGaussianSelectiveBlurFilter::create();
    blur->setExcludeCircleRadius(0.25);
    platform::foundation::log::setSink({});
    std::vector<std::string> texts;
    for (const auto& [level, text] : lines) {
        EXPECT_EQ(level, platform::foundation::log::Level::Debug);
        texts.push_back(text);
    }
    auto has = [&](const std::string& fragment) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(fragment) != std::string::npos; });
    };
    EXPECT_TRUE(has("Image size: 2048.000000 x 1536.000000"));
    EXPECT_TRUE(has("vignette center: 0.500000, 0.500000"));
    EXPECT_TRUE(has("vignette end: 0.250000"));
    EXPECT_TRUE(has("Exclude circle radius: 0.250000"));
}

} // namespace
} // namespace tintora
