// The salient-object back end against hand-traced outlines and exact mattes of single non-person
// subjects, on plain and cluttered grounds, and on photos with no single subject. Each photo's score is
// printed so that a change to the back end shows what it gains and loses photo by photo.

#include "platform/ml/SalientObjectDetector.h"
#include "tests/platform/ml/MlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace platform::ml;

namespace {

std::string maskFixture(const std::string& name) {
    return std::string(MASK_FIXTURES_DIR) + "/" + name;
}

cv::Mat foundSubject(const GreyMask& mask) {
    cv::Mat view(mask.height(), mask.width(), CV_8U, const_cast<std::uint8_t*>(mask.data()));
    return mask.polarity() == MaskPolarity::SubjectDark ? view < 128 : view >= 128;
}

// The longest straight run of the result's outline along a row or a column that the traced
// outline does not have nearby (2 % of the longer side: a hand trace is that close), as a share
// of the photo's side along it. The photo's own border is no outline. A run may step by one
// pixel (a rectangle's edge drawn by a soft mask is one row or the next).
double longestUnexplainedStraightEdge(const cv::Mat& result, const cv::Mat& traced) {
    const int slack = std::max(4, static_cast<int>(0.02 * std::max(result.cols, result.rows)));
    cv::Mat tracedEdge;
    cv::morphologyEx(traced, tracedEdge, cv::MORPH_GRADIENT, cv::Mat());
    cv::dilate(tracedEdge, tracedEdge, cv::Mat(), cv::Point(-1, -1), slack);
    double worst = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // pass 0: edges between rows y and y+1 (horizontal runs); pass 1: the transpose.
        cv::Mat r = pass == 0 ? result : result.t();
        cv::Mat e = pass == 0 ? tracedEdge : tracedEdge.t();
        cv::Mat edge = cv::Mat::zeros(r.size(), CV_8U);
        for (int y = 0; y + 1 < r.rows; ++y)
            for (int x = 0; x < r.cols; ++x)
                if ((r.at<uchar>(y, x) != 0) != (r.at<uchar>(y + 1, x) != 0)) edge.at<uchar>(y, x) = 255;
        for (int y = 1; y + 1 < r.rows; ++y) {
            int run = 0;
            for (int x = 0; x <= r.cols; ++x) {
                const bool on =
                    x < r.cols &&
                    (edge.at<uchar>(y - 1, x) || edge.at<uchar>(y, x) || edge.at<uchar>(y + 1, x)) &&
                    !e.at<uchar>(y, x);
                if (on) {
                    ++run;
                    continue;
                }
                worst = std::max(worst, static_cast<double>(run) / r.cols);
                run = 0;
            }
        }
    }
    return worst;
}

// The subject as traced (`<name>.polygon`) or as rendered (`<name>.matte.png`, its coverage).
cv::Mat referenceSubject(const std::string& reference, cv::Size size) {
    if (reference.ends_with(".polygon")) return mltest::tracedOutline(maskFixture(reference), size);
    const cv::Mat matte = cv::imread(maskFixture(reference), cv::IMREAD_GRAYSCALE);
    if (matte.size() != size) return {};
    return matte >= 128;
}

struct Subject {
    const char* photo;
    const char* reference;
    // A subject among many competing things: the back end must find it (a mask the user can
    // correct, never nothing) and overlap it at least `floor`.
    bool cluttered = false;
    double floor = 0.5;
    // The longest straight side the reference lacks that the mask may have.
    double straightEdge = 0.2;
};

} // namespace

// Objects, animals, plants, vehicles and food on plain and cluttered grounds: the mask follows the
// reference, or (on the plainer photos) the back end says it found nothing; never a rectangle the
// photo does not show.
TEST(SubjectMaskTableTest, SubjectsFollowTheirTracedOutlines) {
    const Subject subjects[] = {
        {"coffee.jpg", "coffee.polygon"},
        {"chelsea.jpg", "chelsea.polygon"},
        {"rocket.jpg", "rocket.polygon"},
        {"clock.jpg", "clock.polygon"},
        {"apple.jpg", "apple.polygon"},
        // Books right behind the crown, as salient as the plant; the pot stands on a shelf board
        // as salient as itself and must still join the leaves.
        {"plant_shelf.jpg", "plant_shelf.polygon", false, 0.75},
        {"car_garage.jpg", "car_garage.polygon"},
        {"duck_water.jpg", "duck_water.polygon"},
        {"pear_cloth.jpg", "pear_cloth.polygon"},
        {"bottle_plain.jpg", "bottle_plain.polygon"},
        {"truck_grass.jpg", "truck_grass.polygon"},
        {"dog_sand.jpg", "dog_sand.polygon"},
        {"sunflower_sky.jpg", "sunflower_sky.polygon"},
        // Boxes right behind the icing, as salient as the cake.
        {"cupcake_counter.jpg", "cupcake_counter.polygon"},
        // Rendered scenes full of competing things (scripts/clutterscenes). Black tyres below a
        // red tank.
        {"motorcycle_garage.jpg", "motorcycle_garage.matte.png", true, 0.6},
        // The sofa right behind the dog is as salient as the dog; the cushions of the dog's own
        // colours stay joined to its back. Here and on the playroom the rules' answer swings by 0.1
        // to 0.2 with colour differences under one Lab unit: the floor holds that the subject is
        // found, not its outline.
        {"dog_livingroom.jpg", "dog_livingroom.matte.png", true, 0.4},
        {"kettle_kitchen.jpg", "kettle_kitchen.matte.png", true, 0.6},
        // Grey arms and legs on a pastel mat, scored low by the map.
        {"robot_playroom.jpg", "robot_playroom.matte.png", true, 0.4},
        // An armchair beside the plant holds much of what is salient; the terracotta pot stands on
        // a floor of browns and must still join the leaves.
        {"plant_lounge.jpg", "plant_lounge.matte.png", true, 0.9},
        {"tractor_farmyard.jpg", "tractor_farmyard.matte.png", true, 0.6},
    };
    SalientObjectDetector detector;
    double total = 0;
    for (const auto& s : subjects) {
        SCOPED_TRACE(s.photo);
        cv::Mat bgr = cv::imread(maskFixture(s.photo), cv::IMREAD_COLOR);
        ASSERT_FALSE(bgr.empty());
        const cv::Mat traced = referenceSubject(s.reference, bgr.size());
        ASSERT_FALSE(traced.empty());
        ASSERT_GT(cv::countNonZero(traced), 0);
        SalientObjectReport report;
        auto mask = detector.detect(*mltest::fromBgr(bgr), MaskPolarity::SubjectDark, 0, 0, &report);
        ASSERT_TRUE(mask);
        ASSERT_EQ(mask->width(), bgr.cols);
        const cv::Mat found = foundSubject(*mask);
        const bool nothing = cv::countNonZero(found) == 0;
        const double iou = mltest::intersectionOverUnion(found, traced);
        const double straight = longestUnexplainedStraightEdge(found, traced);
        std::printf(
            "[ MASK     ] %-22s IoU %.3f%s, confidence %.2f, longest unexplained straight edge %.3f\n",
            s.photo, iou, nothing ? " (nothing)" : "", report.confidence, straight);
        std::fflush(stdout);
        total += iou;
        if (s.cluttered) {
            EXPECT_FALSE(nothing);
        }
        if (!nothing) {
            EXPECT_GE(iou, s.floor);
        }
        EXPECT_LE(straight, s.straightEdge);
    }
    const double mean = total / std::size(subjects);
    std::printf("[ MASK     ] mean IoU %.3f\n", mean);
    // 0.832 when this was set (the two rooms above).
    EXPECT_GE(mean, 0.83);
}

// A landscape, a texture and a crowd of small things have no one subject: nothing, or a sliver.
TEST(SubjectMaskTableTest, PhotosWithoutOneSubjectGiveNothing) {
    SalientObjectDetector detector;
    for (const char* photo : {"landscape.jpg", "gravel.jpg", "sweets_crowd.jpg"}) {
        SCOPED_TRACE(photo);
        cv::Mat bgr = cv::imread(maskFixture(photo), cv::IMREAD_COLOR);
        ASSERT_FALSE(bgr.empty());
        SalientObjectReport report;
        auto mask = detector.detect(*mltest::fromBgr(bgr), MaskPolarity::SubjectDark, 0, 0, &report);
        ASSERT_TRUE(mask);
        const double share = static_cast<double>(cv::countNonZero(foundSubject(*mask))) / bgr.total();
        std::printf("[ MASK     ] %-22s subject share %.3f, confidence %.2f\n", photo, share,
                    report.confidence);
        std::fflush(stdout);
        EXPECT_LT(share, 0.05);
    }
}

// The straight-edge measure itself: a rectangle where the outline is a disc is caught, the same
// rectangle traced as a rectangle is not.
TEST(SubjectMaskTableTest, StraightEdgeMeasureCatchesARectangleTheOutlineLacks) {
    cv::Mat rect = cv::Mat::zeros(100, 200, CV_8U), disc = rect.clone();
    cv::rectangle(rect, cv::Rect(40, 20, 120, 60), cv::Scalar(255), cv::FILLED);
    cv::circle(disc, cv::Point(100, 50), 30, cv::Scalar(255), cv::FILLED);
    EXPECT_GT(longestUnexplainedStraightEdge(rect, disc), 0.3);
    EXPECT_LT(longestUnexplainedStraightEdge(rect, rect), 0.05);
    EXPECT_LT(longestUnexplainedStraightEdge(disc, disc), 0.05);
}
