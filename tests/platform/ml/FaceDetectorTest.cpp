/*
 * Runs the face detector on sample photos with known answers, checking both whether a face is
 * found and where its box lies. Boxes are judged by whether they contain a point on the face,
 * since exact edges may vary. Three tests use the shared detector; the other builds its own from
 * unusable cascade paths and listens to the log while it does so.
 */
#include "platform/ml/FaceDetector.h"
#include "platform/foundation/Log.h"

#include "MlTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::ml;
using platform::graphics::Orientation;

TEST(FaceDetectorTest, FindsTheAstronautsFaceAndNoneInTheCup) {
    const FaceDetector& detector = FaceDetector::shared();
    // Stops here without a cascade: a detector that finds nothing would pass the cup checks below
    // for the wrong reason.
    ASSERT_TRUE(detector.isAvailable())
        << "the frontal-face cascade of OpenCV's data files must be installed";

    auto astronaut = mltest::samplePhoto("astronaut.png");
    ASSERT_TRUE(astronaut);
    auto faces = detector.detectFaces(*astronaut);
    ASSERT_EQ(faces.size(), 1u);
    // The face is in the upper middle of the 512-px portrait, around (225, 120).
    EXPECT_TRUE(faces[0].bounds.contains({225, 120}));
    // Containing the point is not enough, as a box over the whole 512-px photo would too; the
    // width limits rule that out.
    EXPECT_GT(faces[0].bounds.width(), 60);
    EXPECT_LT(faces[0].bounds.width(), 200);
    EXPECT_TRUE(faces[0].landmarks.empty());

    auto coffee = mltest::samplePhoto("coffee.png");
    ASSERT_TRUE(coffee);
    EXPECT_FALSE(detector.hasFace(*coffee));
    EXPECT_FALSE(detector.hasFace(*mltest::solidImage(100, 100, {128, 128, 128})));
}

TEST(FaceDetectorTest, FaceRectanglesAreInDisplayedCoordinates) {
    // The astronaut stored turned on her side (displayed upright through the orientation flag).
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/astronaut.png");
    ASSERT_FALSE(bgr.empty());
    cv::Mat stored;
    cv::rotate(bgr, stored, cv::ROTATE_90_COUNTERCLOCKWISE); // displayed with a clockwise turn
    auto photo = mltest::fromBgr(stored)->withOrientation(Orientation::Right);
    auto faces = FaceDetector::shared().detectFaces(*photo);
    // In stored pixels the face would lie around (120, 286), so a box not turned upright misses
    // the point below.
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[0].bounds.contains({225, 120}));
}

TEST(FaceDetectorTest, MissingCascadeFindsNoFacesAndSaysSo) {
    std::vector<std::string> warnings;
    platform::foundation::log::setSink([&](platform::foundation::log::Level level, const std::string& line) {
        if (level == platform::foundation::log::Level::Warning) warnings.push_back(line);
    });
    platform_test::TempDir dir("tintora-ml");
    std::string broken = dir.write("broken.xml", "<opencv_storage><cascade>nonsense").string();
    for (const std::string& path : {(dir / "absent.xml").string(), broken, std::string()}) {
        SCOPED_TRACE(path);
        // Each pass counts only the warnings of its own detector.
        warnings.clear();
        FaceDetector detector(path);
        EXPECT_FALSE(detector.isAvailable());
        EXPECT_EQ(warnings.size(), 1u);
        auto astronaut = mltest::samplePhoto("astronaut.png");
        EXPECT_TRUE(detector.detectFaces(*astronaut).empty());
    }
    // The sink holds a reference to the local warnings vector, so it must be removed before the
    // test returns.
    platform::foundation::log::setSink({});
}

TEST(FaceDetectorTest, ARegionLimitsTheSearchButNotTheCoordinates) {
    // The astronaut shifted right and down on a wider canvas, so that a region's offset matters.
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/astronaut.png");
    ASSERT_FALSE(bgr.empty());
    cv::Mat canvas;
    cv::copyMakeBorder(bgr, canvas, 40, 0, 100, 0, cv::BORDER_CONSTANT, cv::Scalar(128, 128, 128));
    const FaceDetector& detector = FaceDetector::shared();
    const auto everywhere = detector.detectFaces(canvas);
    ASSERT_EQ(everywhere.size(), 1u);
    // The border adds 100 on the left and 40 on top: (225, 120) becomes (325, 160) on a 612×552
    // canvas.
    const platform::graphics::Point face{325, 160};
    ASSERT_TRUE(everywhere[0].bounds.contains(face));

    using platform::graphics::Rect;
    const struct {
        const char* name;
        Rect region;
        bool found;
    } cases[] = {
        {"around the face", Rect(230, 60, 200, 200), true},
        {"the rest of the photo", Rect(0, 300, 612, 252), false},
        {"empty", Rect(0, 0, 0, 0), false},
        {"outside the photo", Rect(700, 700, 100, 100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faces = detector.detectFaces(canvas, 0.05, c.region);
        // An empty region means no search, not the whole photo.
        ASSERT_EQ(faces.size(), c.found ? 1u : 0u);
        if (c.found) {
            // A box left relative to the region would sit around (95, 100) and fail here.
            EXPECT_TRUE(faces[0].bounds.contains(face));
        }
    }
}
