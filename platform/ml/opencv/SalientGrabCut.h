#pragma once
// GrabCut for the salient-object stages: the model, the energies and the answer of OpenCV's
// `cv::grabCut` started from a labelling (`GC_INIT_WITH_MASK`), in less time.
//
// Pixels labelled sure subject or sure ground never change: their link to their terminal outweighs
// every link to their neighbours together. Each round therefore cuts a graph of the unsure pixels
// alone, a sure neighbour's link becoming part of the unsure pixel's own link to that terminal,
// where OpenCV cuts a graph of the whole picture. The colour models are learnt from every pixel as
// OpenCV learns them (the same k-means start, the same sums in the same order), so the cut is the
// same: a pixel may differ only where two labellings cost exactly the same.

#include <opencv2/core.hpp>

#include <vector>

namespace platform::ml::salient {

// `labels` (CV_8U, GrabCut's four labels, the size of `image`, CV_8UC3) settled in place by
// `iterations` rounds. Throws cv::Exception where OpenCV's would (no pixel of one kind).
//
// With `sampleStep` above 1 the colour models start from every `sampleStep`-th pixel of each kind (in
// row order) instead of all of them: the k-means start takes that much less time, and the answer is
// no longer OpenCV's to the pixel. The links between neighbours are weighed on a thread beside the
// start, which draws from the calling thread's random generator as OpenCV's does.
void grabCut(const cv::Mat& image, cv::Mat& labels, int iterations, int sampleStep = 1);

// The most clusters `clusterColours` makes.
constexpr int kMaxClusters = 16;

// Each colour's cluster (0 to `clusters` - 1) after `rounds` rounds of k-means started by k-means++
// from `rng`: the labels of `cv::kmeans` with one attempt, `KMEANS_PP_CENTERS` and a count-only
// criterion, and the same draws from `rng`, in about a sixth of its processor time and on one thread
// (the distances are computed four colours at a time). `colours` holds at least `clusters` colours.
std::vector<int> clusterColours(const std::vector<cv::Vec3f>& colours, int clusters, int rounds,
                                cv::RNG& rng);

} // namespace platform::ml::salient
