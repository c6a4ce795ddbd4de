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
    filterref::Vignette v;
    v.imageWidth = 64;
    v.imageHeight = 48;
    v.outer = -0.5;
    v.inner = 0.2;
    EXPECT_LE(filterref::compare(a, filterref::toImage(filterref::vignette(filterref::fromImage(pattern), v)))
                  .maximum,
              2);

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
    // Columns of alternating black and white: the blur turns them grey.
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
    auto sharp = filterref::fromImage(stripes);
    auto blurred = filterref::gaussianBlur(sharp, 6);
    filterref::SelectiveBlur s;
    s.imageWidth = w;
    s.imageHeight = h;
    s.radius = 80.0 / w;
    s.blurSize = 40.0 / w;
    auto expected = filterref::toImage(filterref::selectiveMix(sharp, blurred, s));
    EXPECT_LE(filterref::compare(out, expected).maximum, 2);
    const int cy = h / 2;
    // Pixel centres at d from the centre (120, 60) along the row: x + 0.5 - 120 = d.
    auto at = [&](double d) { return red(out, static_cast<int>(std::lround(119.5 + d)), cy); };
    auto sharpAt = [&](double d) {
        return int(stripes->pixelAt(static_cast<int>(std::lround(119.5 + d)), cy)[2]);
    };
    EXPECT_EQ(at(0), sharpAt(0));
    EXPECT_EQ(at(39), sharpAt(39));
    // Just beyond B: a 20 % step toward grey (about 128).
    const double beyond = at(41), expectedBeyond = sharpAt(41) + (0.2 + 0.8 * 1.0 / 40) * (128 - sharpAt(41));
    EXPECT_NEAR(beyond, expectedBeyond, 6);
    EXPECT_NEAR(at(85), 128, 6);
    EXPECT_NEAR(at(100), 128, 6);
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
