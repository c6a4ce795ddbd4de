#include "platform/ml/opencv/SalientMapFit.h"

#include "platform/ml/opencv/Beside.h"
#include "platform/ml/opencv/SalientCut.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::ml::salient {

namespace {

// A segmentation network's map fitted to the photo: where it scores at least `kMapSure` (of 255) it
// is sure subject, at most `kMapGround` sure ground, each `kMapInset` working-copy pixels inside its
// edge (the map is coarse there); between them GrabCut settles the outline on the photo's colours.
constexpr int kMapSure = 230;
constexpr int kMapGround = 25;
constexpr int kMapInset = 2;
constexpr int kRecutIterations = 2;
// A decisive map's fit: one round, its colour models started from every fourth pixel of each kind.
// On the real-photo set its masks are as good as two rounds' from every pixel (no photo worse by more
// than 0.004 IoU) in about half the time.
constexpr int kDecisiveIterations = 1;
constexpr int kDecisiveSampleStep = 4;
// An unsure map's region grows by this share of its longer side each way.
constexpr double kRegionGrowth = 0.5;
// Subject weights that `fitMap` reads as probable subject and probable ground.
constexpr int kMapProbableSubject = 192;
constexpr int kMapProbableGround = 96;

} // namespace

cv::Mat fitMap(const cv::Mat& work, const cv::Mat& weight, MapFit fit) {
    // The network read a small copy of the photo stretched to a square: its map is soft and a
    // few photo pixels off along the subject's outline. Its sure parts seed a cut that puts the
    // outline where the photo's colours change. The refinement's share of the photo is worked out
    // beside the cut, which keeps one core busy for most of its time.
    std::optional<RefineGuide> guide;
    opencv::Beside guiding([&] { guide.emplace(work); });
    cv::Mat subject = weight >= 128;
    cv::Mat sureSubject = weight >= kMapSure, sureGround = weight <= kMapGround;
    cv::erode(sureSubject, sureSubject, cv::Mat(), cv::Point(-1, -1), kMapInset);
    cv::erode(sureGround, sureGround, cv::Mat(), cv::Point(-1, -1), kMapInset);
    if (cv::countNonZero(sureSubject) >= kMinSeedPixels && cv::countNonZero(sureGround) >= kMinSeedPixels) {
        cv::Mat seeds(work.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        seeds.setTo(cv::GC_PR_FGD, subject);
        seeds.setTo(cv::GC_FGD, sureSubject);
        seeds.setTo(cv::GC_BGD, sureGround);
        subject = fit == MapFit::Decisive
                      ? grabCutSubject(work, seeds, kDecisiveIterations, kDecisiveSampleStep)
                      : grabCutSubject(work, seeds, kRecutIterations);
    }
    smoothOutline(subject);
    guiding.join();
    return refineSubject(*guide, subject);
}

cv::Mat mapRegion(const cv::Mat& weight) {
    const cv::Mat sure = weight >= kMapSure;
    if (cv::countNonZero(sure) < kMinSeedPixels) return {};
    cv::Mat labels;
    const int n = cv::connectedComponents(weight > kMapGround, labels, 8, CV_32S);
    std::vector<cv::Point> marked, hull;
    cv::findNonZero(regionsOf(labels, regionsMeeting(labels, n, sure)), marked);
    cv::convexHull(marked, hull);
    cv::Mat region = cv::Mat::zeros(weight.size(), CV_8U);
    cv::fillConvexPoly(region, hull, cv::Scalar(255));
    const cv::Rect extent = cv::boundingRect(hull);
    const int grow =
        std::max(1, static_cast<int>(std::lround(kRegionGrowth * std::max(extent.width, extent.height))));
    // Grown by its distance from the hull: a round brush that wide is slow to drag.
    cv::Mat distance;
    cv::distanceTransform(~region, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    return distance <= grow;
}

cv::Mat recutInRegion(const cv::Mat& work, const cv::Mat& rules, const cv::Mat& region,
                      const cv::Mat& weight) {
    const cv::Mat inside = region >= 128;
    cv::Mat seeds(work.size(), CV_8U, cv::Scalar(0));
    seeds.setTo(kMapProbableGround, inside);
    seeds.setTo(kMapProbableSubject, inside & (rules >= 128));
    seeds.setTo(255, weight >= kMapSure);
    return fitMap(work, seeds, MapFit::Recut);
}

} // namespace platform::ml::salient
