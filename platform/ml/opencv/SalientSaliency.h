#pragma once
// The salient-object rules' first stage: the coarse copy cut into superpixels, each scored by how
// salient it is and how strongly it connects to the photo's border, and how in focus each is.

#include <opencv2/core.hpp>

#include <vector>

namespace platform::ml::salient {

// The superpixels of the coarse copy and what the saliency needs of them.
struct Superpixels {
    cv::Mat labels; // CV_32S
    int count = 0;
    std::vector<cv::Vec3d> colour;   // mean Lab
    std::vector<cv::Point2d> centre; // mean position, in fractions of the longer side
    std::vector<bool> onBorder;      // touches the photo's border
    std::vector<std::vector<int>> neighbours;
};

// About `wanted` superpixels of a Lab image (CV_32FC3, L in 0..100).
Superpixels superpixelsOf(const cv::Mat& lab, int wanted);

// Saliency per superpixel (0..1), and in `background` how strongly each connects to the border
// (0..1). Background is what connects to the photo's border: a region's
// border connectivity is the length of border it reaches through alike colours over the square
// root of the area it reaches so (geodesic distances over the superpixel graph). Contrast is
// colour distance to nearby superpixels weighted by how sure they are background. The map that
// fits both (foreground where contrast is high, background where connectivity is) and is smooth
// across alike neighbours is the solution of one small linear system.
std::vector<double> superpixelSaliency(const Superpixels& sp, std::vector<double>& background);

// The map of superpixel scores `perSuperpixel` over the coarse copy (CV_32F, 0..1).
cv::Mat saliencyImage(const Superpixels& sp, const std::vector<double>& perSuperpixel);

// Per pixel of `work` (BGR), the sharpest edge within reach (see kFocusReach; CV_8U, 255 for a
// sharpness of 1) and whether there is one to judge by (0/255). Worked in 8 bits: the step then
// costs well under a millisecond on the working copy.
void sharpestEdges(const cv::Mat& work, cv::Mat& sharpest, cv::Mat& judged);

// Between: textured, neither plainly sharp nor plainly out of focus.
enum class Focus : char { Unknown, Sharp, Between, Blurred };

// How in focus each superpixel of `sp` (on a copy smaller than `work` or as large) is, and whether
// the photo shows a shallow focus at all (see kShallowShare); empty when it does not. `own` gets
// the focus each superpixel shows by its own edges (Unknown for a smooth one).
std::vector<Focus> focusOf(const Superpixels& sp, const cv::Mat& sharpest, const cv::Mat& judged,
                           std::vector<Focus>& own);

} // namespace platform::ml::salient
