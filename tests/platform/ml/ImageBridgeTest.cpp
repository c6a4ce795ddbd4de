#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/opencv/LabColour.h"

#include "MlTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <utility>

using namespace platform::ml;
using platform::graphics::Image;
using platform::graphics::Orientation;

namespace {

// A 3×2 stored image whose blue channel numbers the pixels (10·row + column + 1).
platform::graphics::ImagePtr numbered(Orientation o) {
    std::vector<std::uint8_t> px(3 * 2 * 4, 255);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            px[(r * 3 + c) * 4] = static_cast<std::uint8_t>(10 * r + c + 1);
    return Image::create(3, 2, std::move(px))->withOrientation(o);
}

// Where stored pixel (c, r) of a W×H image is seen once the orientation is applied.
cv::Point uprightOf(Orientation o, int c, int r, int W, int H) {
    switch (o) {
    case Orientation::Up:
        return {c, r};
    case Orientation::Down:
        return {W - 1 - c, H - 1 - r};
    case Orientation::UpMirrored:
        return {W - 1 - c, r};
    case Orientation::DownMirrored:
        return {c, H - 1 - r};
    case Orientation::LeftMirrored:
        return {r, c};
    case Orientation::Right:
        return {H - 1 - r, c};
    case Orientation::RightMirrored:
        return {H - 1 - r, W - 1 - c};
    case Orientation::Left:
        return {r, W - 1 - c};
    }
    return {};
}

} // namespace

TEST(ImageBridgeTest, EveryOrientationPutsEachStoredPixelWhereItIsDisplayed) {
    for (int exif = 1; exif <= 8; ++exif) {
        Orientation o = platform::graphics::orientationFromExif(exif);
        auto image = numbered(o);
        cv::Mat bgr = ImageBridge::uprightBgr(*image);
        ASSERT_EQ(bgr.size(), ImageBridge::uprightSize(*image)) << "exif " << exif;
        EXPECT_EQ(bgr.cols, image->isSideways() ? 2 : 3);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                cv::Point p = uprightOf(o, c, r, 3, 2);
                EXPECT_EQ(bgr.at<cv::Vec3b>(p)[0], 10 * r + c + 1)
                    << "exif " << exif << " stored " << c << "," << r;
            }
        // A mask read back from the image follows the same layout.
        GreyMask m = GreyMask::fromImage(*image, MaskPolarity::SubjectLight);
        EXPECT_EQ(m.width(), bgr.cols);
        EXPECT_EQ(m.height(), bgr.rows);
    }
}

TEST(ImageBridgeTest, DownscalesBeforeRotatingAndUnpremultiplies) {
    // 400×100 stored, displayed on its side: 100×400 upright; longest side limited to 40.
    auto image = mltest::solidImage(400, 100, {16, 32, 64, 128})->withOrientation(Orientation::Right);
    cv::Mat bgr = ImageBridge::uprightBgr(*image, 40);
    ASSERT_EQ(bgr.size(), cv::Size(10, 40));
    cv::Vec3b px = bgr.at<cv::Vec3b>(5, 5);
    // Premultiplied 64 at alpha 128 is straight colour ~127.
    EXPECT_NEAR(px[0], 127, 1);
    EXPECT_NEAR(px[1], 64, 1);
    EXPECT_NEAR(px[2], 32, 1);
}

TEST(GreyMaskTest, PolarityAndImageForm) {
    GreyMask subjectLight(4, 2, std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 200},
                          MaskPolarity::SubjectLight);
    GreyMask dark = subjectLight.withPolarity(MaskPolarity::SubjectDark);
    EXPECT_EQ(dark.polarity(), MaskPolarity::SubjectDark);
    EXPECT_EQ(dark.at(3, 1), 55);
    EXPECT_EQ(dark.at(0, 0), 255);
    EXPECT_EQ(dark.withPolarity(MaskPolarity::SubjectDark).pixels(), dark.pixels()); // no double inversion

    auto image = dark.toImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    const std::uint8_t* p = image->pixelAt(3, 1);
    EXPECT_EQ(p[0], 55);
    EXPECT_EQ(p[1], 55);
    EXPECT_EQ(p[2], 55);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(GreyMask::fromImage(*image, MaskPolarity::SubjectDark).pixels(), dark.pixels());

    EXPECT_EQ(GreyMask::background(3, 3, MaskPolarity::SubjectDark).at(1, 1), 255);
    EXPECT_EQ(GreyMask::background(3, 3, MaskPolarity::SubjectLight).at(1, 1), 0);
    // Sizes that do not match the bytes give an empty mask, not an out-of-bounds one.
    EXPECT_TRUE(GreyMask(3, 3, std::vector<std::uint8_t>(8), MaskPolarity::SubjectDark).empty());
    EXPECT_FALSE(GreyMask().toImage());
    EXPECT_TRUE(dark.resized(0, 5).empty());
}

// A mask already at the size asked for is handed over when the caller gives it up, and copied
// (the original left whole) when it does not; other sizes are resampled either way.
TEST(GreyMaskTest, ResizeHandsOverOrCopies) {
    GreyMask mask(4, 2, std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255},
                  MaskPolarity::SubjectLight);
    GreyMask copy = mask.resized(4, 2);
    EXPECT_EQ(copy.pixels(), mask.pixels());
    EXPECT_NE(copy.data(), mask.data());

    const std::uint8_t* bytes = mask.data();
    GreyMask same = std::move(mask).resized(4, 2);
    EXPECT_EQ(same.data(), bytes);
    EXPECT_EQ(same.polarity(), MaskPolarity::SubjectLight);

    GreyMask wider = std::move(same).resized(8, 2);
    ASSERT_EQ(wider.width(), 8);
    EXPECT_EQ(wider.at(0, 0), 0);
    EXPECT_EQ(wider.at(7, 1), 255);
    EXPECT_TRUE(std::move(wider).resized(0, 2).empty());
}

// A region read from the stored pixels is the same part of the upright image, in every orientation,
// including a region that runs over the image's edge (clipped).
TEST(ImageBridgeTest, RegionIsThatPartOfTheUprightImage) {
    std::vector<std::uint8_t> px(7 * 5 * 4, 255);
    for (int i = 0; i < 7 * 5; ++i)
        px[i * 4] = static_cast<std::uint8_t>(i + 1);
    const auto stored = Image::create(7, 5, std::move(px));
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE("exif " + std::to_string(exif));
        const auto image = stored->withOrientation(platform::graphics::orientationFromExif(exif));
        const cv::Mat whole = ImageBridge::uprightBgr(*image);
        for (const cv::Rect region : {cv::Rect(1, 2, 3, 2), cv::Rect(0, 0, 1, 1), cv::Rect(2, 1, 9, 9)}) {
            const cv::Rect inside = region & cv::Rect(0, 0, whole.cols, whole.rows);
            const cv::Mat part = ImageBridge::uprightBgrRegion(*image, region, inside.size());
            ASSERT_EQ(part.size(), inside.size());
            EXPECT_EQ(cv::norm(part, whole(inside), cv::NORM_INF), 0);
        }
        EXPECT_TRUE(ImageBridge::uprightBgrRegion(*image, cv::Rect(20, 20, 3, 3), cv::Size(3, 3)).empty());
    }
}

// The rules' Lab colours: the reference values of sRGB's primaries, white, grey and black, and close
// to OpenCV's own conversion (interpolated from tables) over a spread of colours: within a unit of its
// float form, and within 3 of its 8-bit form, which it rounds from coarser steps.
TEST(LabColourTest, MatchesReferenceColoursAndOpenCv) {
    struct Reference {
        cv::Vec3b bgr;
        double l, a, b;
    };
    const Reference references[] = {
        {{255, 255, 255}, 100.0, 0.0, 0.0},   {{0, 0, 0}, 0.0, 0.0, 0.0},
        {{0, 0, 255}, 53.24, 80.09, 67.20},   {{0, 255, 0}, 87.73, -86.18, 83.18},
        {{255, 0, 0}, 32.30, 79.19, -107.86}, {{128, 128, 128}, 53.59, 0.0, 0.0},
    };
    for (const auto& r : references) {
        SCOPED_TRACE(testing::PrintToString(r.bgr));
        const cv::Vec3f lab =
            opencv::labFloats(cv::Mat(1, 1, CV_8UC3, cv::Scalar(r.bgr))).at<cv::Vec3f>(0, 0);
        EXPECT_NEAR(lab[0], r.l, 0.02);
        EXPECT_NEAR(lab[1], r.a, 0.05);
        EXPECT_NEAR(lab[2], r.b, 0.05);
    }
    cv::Mat bgr(64, 64, CV_8UC3);
    cv::randu(bgr, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat theirsBytes, theirsFloats, scaled;
    cv::cvtColor(bgr, theirsBytes, cv::COLOR_BGR2Lab);
    bgr.convertTo(scaled, CV_32F, 1.0 / 255.0);
    cv::cvtColor(scaled, theirsFloats, cv::COLOR_BGR2Lab);
    cv::Mat bytesApart, floatsApart;
    cv::absdiff(opencv::labBytes(bgr), theirsBytes, bytesApart);
    cv::absdiff(opencv::labFloats(bgr), theirsFloats, floatsApart);
    double worstBytes = 0, worstFloats = 0;
    cv::minMaxLoc(bytesApart.reshape(1), nullptr, &worstBytes);
    cv::minMaxLoc(floatsApart.reshape(1), nullptr, &worstFloats);
    EXPECT_LE(worstBytes, 3);
    EXPECT_LT(worstFloats, 1.0);
}
