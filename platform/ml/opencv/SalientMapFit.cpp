#include "platform/ml/opencv/SalientMapFit.h"

#include "platform/ml/opencv/SalientCut.h"

#include <opencv2/imgproc.hpp>

namespace platform::ml::salient {

namespace {

// A segmentation network's map fitted to the photo: where it scores at least `kMapSure` (of 255) it
// is sure subject, at most `kMapGround` sure ground, each `kMapInset` working-copy pixels inside its
// edge (the map is coarse there); between them GrabCut, `kMapIterations` rounds, settles the outline
// on the photo's colours.
constexpr int kMapSure = 230;
constexpr int kMapGround = 25;
constexpr int kMapInset = 2;
constexpr int kMapIterations = 2;

} // namespace

cv::Mat fitMap(const cv::Mat& work, const cv::Mat& weight) {
    // The network read a small copy of the photo stretched to a square: its map is soft and a
    // few photo pixels off along the subject's outline. Its sure parts seed a cut that puts the
    // outline where the photo's colours change.
    cv::Mat subject = weight >= 128;
    cv::Mat sureSubject = weight >= kMapSure, sureGround = weight <= kMapGround;
    cv::erode(sureSubject, sureSubject, cv::Mat(), cv::Point(-1, -1), kMapInset);
    cv::erode(sureGround, sureGround, cv::Mat(), cv::Point(-1, -1), kMapInset);
    if (cv::countNonZero(sureSubject) >= kMinSeedPixels && cv::countNonZero(sureGround) >= kMinSeedPixels) {
        cv::Mat seeds(work.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        seeds.setTo(cv::GC_PR_FGD, subject);
        seeds.setTo(cv::GC_FGD, sureSubject);
        seeds.setTo(cv::GC_BGD, sureGround);
        subject = grabCutSubject(work, seeds, kMapIterations);
    }
    smoothOutline(subject);
    return refineSubject(work, subject);
}

} // namespace platform::ml::salient
