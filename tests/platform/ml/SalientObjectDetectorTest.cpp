#include "platform/ml/SalientObjectDetector.h"
#include "platform/ml/MlModule.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/ml/opencv/ImageBridge.h"

#include "platform/foundation/Log.h"

#include "MlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace platform::ml;

namespace {

struct Region {
    double x, y, w, h; // fractions of the photo
};

double meanOf(const GreyMask& m, Region r) {
    return m.mean(static_cast<int>(r.x * m.width()), static_cast<int>(r.y * m.height()),
                  static_cast<int>(r.w * m.width()), static_cast<int>(r.h * m.height()));
}

} // namespace

// The fallback must find the real subject of the sample photos: the subject dark, the
// background around it light, in the app's polarity.
TEST(SalientObjectDetectorTest, FindsTheSubjectOfSamplePhotos) {
    struct Case {
        const char* file;
        Region subject;    // well inside the subject
        Region background; // well inside the background
    };
    const Case cases[] = {
        {"astronaut.png", {0.35, 0.2, 0.2, 0.5}, {0.75, 0.0, 0.25, 0.1}}, // face and suit; sky top right
        {"coffee.png", {0.3, 0.25, 0.4, 0.5}, {0.0, 0.0, 1.0, 0.1}},      // cup and saucer; table top band
        {"chelsea.png", {0.3, 0.2, 0.35, 0.6}, {0.85, 0.0, 0.15, 1.0}},   // cat's face; right band
        {"rocket.jpg", {0.49, 0.45, 0.02, 0.4}, {0.36, 0.1, 0.08, 0.6}},  // rocket; sky beside it
    };
    SalientObjectDetector detector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto photo = mltest::samplePhoto(c.file);
        ASSERT_TRUE(photo);
        auto mask = detector.detect(*photo, MaskPolarity::SubjectDark);
        ASSERT_TRUE(mask);
        ASSERT_EQ(mask->width(), photo->pixelWidth());
        ASSERT_EQ(mask->height(), photo->pixelHeight());
        EXPECT_LT(meanOf(*mask, c.subject), 40);
        EXPECT_GT(meanOf(*mask, c.background), 200);
    }
}

// Rules the caller has told to stop (a detected box settled the photo meanwhile) give up with an
// empty answer instead of finishing; untold, the same photo gets its subject.
TEST(SalientObjectDetectorTest, RulesToldToStopGiveUpWithAnEmptyAnswer) {
    const auto* functions = MlModule::functions();
    ASSERT_TRUE(functions);
    auto photo = mltest::samplePhoto("coffee.png");
    ASSERT_TRUE(photo);
    const SalientObjectOptions options;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        const std::atomic<bool> told{stop};
        SalientObjectReport report;
        auto mask = functions->detectSubject(options, nullptr, *photo, nullptr, nullptr,
                                             MaskPolarity::SubjectLight, 150, 100, &report, &told);
        ASSERT_TRUE(mask);
        EXPECT_EQ(report.found, !stop);
        EXPECT_EQ(mask->mean(0, 0, 150, 100) > 0, !stop);
    }
}

TEST(SalientObjectDetectorTest, SamePhotoSameMask) {
    auto photo = mltest::samplePhoto("coffee.png");
    ASSERT_TRUE(photo);
    SalientObjectDetector detector;
    auto first = detector.detect(*photo, MaskPolarity::SubjectLight, 150, 100);
    auto second = detector.detect(*photo, MaskPolarity::SubjectLight, 150, 100);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixels(), second->pixels());
}

TEST(SalientObjectDetectorTest, FeaturelessPhotosHaveNoSubject) {
    SalientObjectDetector detector;
    struct Case {
        const char* name;
        platform::graphics::ImagePtr image;
    };
    const Case cases[] = {
        {"uniform", mltest::solidImage(300, 200, {140, 130, 120})},
        {"transparent", platform::graphics::Image::blank(64, 64)},
        {"one pixel", mltest::solidImage(1, 1, {255, 0, 0})},
        {"thin strip", mltest::solidImage(500, 2, {30, 200, 10})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = detector.detect(*c.image, MaskPolarity::SubjectDark);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->width(), c.image->pixelWidth());
        EXPECT_EQ(mask->height(), c.image->pixelHeight());
        EXPECT_EQ(mask->mean(0, 0, mask->width(), mask->height()), 255.0);
    }
}

TEST(SalientObjectDetectorTest, TinyPhotoWithStructureGivesAMaskOfItsSize) {
    // A 6×5 photo with a bright centre: too small for GrabCut as it is; must still answer.
    std::vector<std::uint8_t> px(6 * 5 * 4, 255);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (x == 0 || y == 0 || x == 5) px[(y * 6 + x) * 4 + 0] = px[(y * 6 + x) * 4 + 1] = 0;
    auto photo = platform::graphics::Image::create(6, 5, std::move(px));
    auto mask = SalientObjectDetector().detect(*photo, MaskPolarity::SubjectLight, 12, 10);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 12);
    EXPECT_EQ(mask->height(), 10);
}

TEST(SalientObjectDetectorTest, SyntheticSubjectKnownRegion) {
    // A red disc standing on the bottom edge of a grey-green textured ground: the disc is the subject.
    cv::Mat bgr(240, 320, CV_8UC3);
    cv::randu(bgr, cv::Scalar(90, 120, 90), cv::Scalar(120, 150, 120));
    cv::ellipse(bgr, cv::Point(160, 240), cv::Size(70, 150), 0, 0, 360, cv::Scalar(30, 30, 220), cv::FILLED);
    auto photo = mltest::fromBgr(bgr);
    auto mask = SalientObjectDetector().detect(*photo, MaskPolarity::SubjectDark);
    ASSERT_TRUE(mask);
    EXPECT_LT(mask->mean(140, 150, 40, 80), 10); // inside the disc
    EXPECT_GT(mask->mean(0, 0, 60, 240), 245);   // left of it
    EXPECT_GT(mask->mean(260, 0, 60, 240), 245); // right of it
    EXPECT_GT(mask->mean(100, 0, 120, 60), 245); // above it
}

TEST(SalientObjectDetectorTest, SureSubjectIsKeptEvenInTheBackgroundFrame) {
    // A large blue disc in the middle and a small red square in the top-left corner, where the
    // frame the subject is never looked for in lies. Told the square is subject, the detector keeps
    // it beside the disc; alone it finds only the disc.
    cv::Mat bgr(240, 320, CV_8UC3);
    cv::randu(bgr, cv::Scalar(90, 120, 90), cv::Scalar(120, 150, 120));
    cv::circle(bgr, cv::Point(170, 150), 70, cv::Scalar(200, 60, 30), cv::FILLED);
    const cv::Rect square(4, 4, 36, 36);
    bgr(square).setTo(cv::Scalar(30, 30, 220));
    auto photo = mltest::fromBgr(bgr);
    GreyMask seed(320, 240, std::uint8_t{0}, MaskPolarity::SubjectLight);
    cv::Mat seedView = ImageBridge::matView(seed);
    seedView(square).setTo(255);

    SalientObjectDetector detector;
    auto alone = detector.detect(*photo, MaskPolarity::SubjectDark);
    auto told = detector.detect(*photo, seed, MaskPolarity::SubjectDark);
    ASSERT_TRUE(alone && told);
    EXPECT_GT(alone->mean(10, 10, 24, 24), 200);
    EXPECT_LT(told->mean(10, 10, 24, 24), 40);
    for (const auto* mask : {&*alone, &*told}) {
        EXPECT_LT(mask->mean(150, 130, 40, 40), 10); // the disc
        EXPECT_GT(mask->mean(260, 0, 60, 100), 245); // the ground right of it
    }
    // The seed's polarity is its own: the same seed painted subject-dark gives the same mask, and
    // the caller's seed is left as it was.
    const GreyMask darkSeed = seed.inverted();
    const auto darkSeedBefore = darkSeed.pixels();
    auto toldDark = detector.detect(*photo, darkSeed, MaskPolarity::SubjectDark);
    ASSERT_TRUE(toldDark);
    EXPECT_EQ(toldDark->pixels(), told->pixels());
    EXPECT_EQ(darkSeed.pixels(), darkSeedBefore);
}

// A flower in focus before a blurred garden: the out-of-focus orange flower behind it, which its
// colours join to it, stays grey. A flower whose own lower petals lie beyond the focus keeps them,
// and a sharp photo (a cup on a grainy table) loses nothing.
TEST(SalientObjectDetectorTest, GroundOutOfFocusIsNoPartOfASharpSubject) {
    const std::string subjects = SUBJECT_FIXTURES_DIR, masks = MASK_FIXTURES_DIR;
    struct Case {
        std::string photo, mask;
    };
    const Case cases[] = {
        {subjects + "/flower_garden.jpg", subjects + "/flower_garden.mask.png"},
        {masks + "/flower_yellow_focus.jpg", subjects + "/flower_yellow.mask.png"},
        {subjects + "/cup_coffee.jpg", subjects + "/cup_coffee.mask.png"},
    };
    SalientObjectDetector detector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const cv::Mat bgr = cv::imread(c.photo);
        ASSERT_FALSE(bgr.empty());
        cv::Mat truth = cv::imread(c.mask, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(truth.empty());
        cv::resize(truth, truth, bgr.size(), 0, 0, cv::INTER_LINEAR);
        truth = truth >= 128;
        auto mask = detector.detect(*mltest::fromBgr(bgr), MaskPolarity::SubjectLight);
        ASSERT_TRUE(mask);
        const cv::Mat found = ImageBridge::matView(*mask) >= 128;
        const double iou = mltest::intersectionOverUnion(found, truth);
        std::printf("%-24s IoU %.3f\n", c.photo.substr(c.photo.rfind('/') + 1).c_str(), iou);
        EXPECT_GE(iou, 0.8);
    }
}

// A sure subject over the whole background frame leaves the colour model no background to learn
// from: the mask is then the sure subject, not a failure.
TEST(SalientObjectDetectorTest, SureSubjectOverTheWholeFrameIsTheSubject) {
    cv::Mat bgr(240, 320, CV_8UC3);
    cv::randu(bgr, cv::Scalar(90, 120, 90), cv::Scalar(120, 150, 120));
    auto photo = mltest::fromBgr(bgr);
    // Everything but a block at the bottom, away from the left, top and right edges.
    GreyMask seed(320, 240, std::uint8_t{255}, MaskPolarity::SubjectLight);
    const cv::Rect clear(100, 140, 120, 100);
    ImageBridge::matView(seed)(clear).setTo(0);
    auto mask = SalientObjectDetector().detect(*photo, seed, MaskPolarity::SubjectDark);
    ASSERT_TRUE(mask);
    EXPECT_LT(mask->mean(0, 0, 320, 100), 10);    // the seeded frame and top
    EXPECT_GT(mask->mean(120, 170, 80, 70), 245); // the block left out
}

// A network reads a small square copy of the photo, so its map is soft and a few photo pixels off
// along the outline. Fitted to the photo, the outline goes where the photo's colours change: a
// red disc on grey whose map stands 8 photo pixels to the right gets the disc's own outline, on
// both sides, not the map's.
TEST(SalientObjectDetectorTest, ANetworksMapIsFittedToThePhotosOutline) {
    cv::Mat bgr(200, 200, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::circle(bgr, {100, 100}, 50, cv::Scalar(30, 30, 220), cv::FILLED);
    auto photo = mltest::fromBgr(bgr);
    // Half the photo's size, centred 4 map pixels (8 photo pixels) right, with a soft 6-pixel edge.
    std::vector<std::uint8_t> weights(100 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double d = std::hypot(x + 0.5 - 54, y + 0.5 - 50);
            weights[std::size_t(y) * 100 + x] =
                static_cast<std::uint8_t>(std::clamp((28 - d) / 6, 0.0, 1.0) * 255);
        }
    const GreyMask map(100, 100, std::move(weights), MaskPolarity::SubjectLight);
    auto fitted = SalientObjectDetector().fitToPhoto(*photo, map, MaskPolarity::SubjectLight, 200, 200);
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->width(), 200);
    EXPECT_GT(fitted->mean(52, 96, 4, 8), 200) << "the disc's left edge, which the map misses";
    EXPECT_LT(fitted->mean(153, 96, 4, 8), 55) << "the grey beside its right edge, which the map covers";
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            wrong += (fitted->at(x, y) >= 128) != (std::hypot(x - 100, y - 100) <= 50);
    EXPECT_LT(wrong, 200 * 200 / 100) << "pixels on the wrong side of the disc's outline";
}

// The rules' subject running out of a large box (the bokeh between a trunk and the box's edge) is
// trimmed away whole, its outline too, while the object the box's cut keeps (a bird on the trunk's
// edge) and a part of the rules' subject the cut misses inside the box (its tail) stay. The cut is
// small and the rules' subject large, their pixels out of line: a strip's edge inside a pixel of the
// cut's size once stayed in colour, a line down the photo at the box's edge.
TEST(SalientObjectDetectorTest, TrimmingToABoxTakesAwayTheGroundsOutlineToo) {
    const auto* functions = MlModule::functions();
    ASSERT_TRUE(functions);
    const int w = 1000, h = 560, cw = 200, ch = 112;
    std::vector<std::uint8_t> rules(std::size_t(w) * h, 0);
    auto paint = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                rules[std::size_t(y) * w + x] = 255;
    };
    paint(302, 0, 547, h);     // the strip of ground, to the box's edge (0.5475 of the width)
    paint(547, 200, 620, 300); // the bird, past the strip
    paint(620, 240, 690, 252); // its tail, apart from the cut and from the strip
    const GreyMask ruled(w, h, std::move(rules), MaskPolarity::SubjectLight);
    std::vector<std::uint8_t> bird(std::size_t(cw) * ch, 0); // the bird at the cut's size
    for (int y = 40; y < 60; ++y)
        for (int x = 109; x < 124; ++x)
            bird[std::size_t(y) * cw + x] = 255;
    const GreyMask cut(cw, ch, std::move(bird), MaskPolarity::SubjectLight);
    ObjectDetection box;
    box.left = 0, box.top = 0, box.right = 0.5475, box.bottom = 1, box.score = 0.6;
    auto trimmed = functions->trimToObject(ruled, cut, box, nullptr);
    ASSERT_TRUE(trimmed);
    int strayColumns = 0; // columns of the strip's part of the photo with any colour left in them
    for (int x = 250; x < 547; ++x) {
        int coloured = 0;
        for (int y = 320; y < h; ++y)
            coloured += trimmed->at(x, y) >= 32;
        strayColumns += coloured > 0;
    }
    EXPECT_EQ(strayColumns, 0);
    EXPECT_GT(trimmed->mean(560, 210, 50, 80), 250) << "the bird";
    EXPECT_GT(trimmed->mean(640, 242, 40, 8), 250) << "its tail";
}

TEST(PersonSegmenterTest, PortraitPersonAndMissingImage) {
    PersonSegmenter segmenter;
    std::vector<std::string> logged;
    platform::foundation::log::setSink([&](auto, const std::string& line) { logged.push_back(line); });
    EXPECT_FALSE(segmenter.personSegmentationMask(nullptr, MaskPolarity::SubjectLight));
    platform::foundation::log::setSink({});
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Missing required images"), logged.end());

    auto photo = mltest::samplePhoto("astronaut.png");
    ASSERT_TRUE(photo);
    auto mask = segmenter.personSegmentationMask(photo, MaskPolarity::SubjectLight);
    ASSERT_TRUE(mask);
    // People light on a dark ground: the face is light, the sky corner dark.
    EXPECT_GT(mask->mean(190, 90, 70, 70), 220);
    EXPECT_LT(mask->mean(440, 0, 72, 50), 30);
}
