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

namespace platform::ml::salient {

// `labels` (CV_8U, GrabCut's four labels, the size of `image`, CV_8UC3) settled in place by
// `iterations` rounds. Throws cv::Exception where OpenCV's would (no pixel of one kind).
void grabCut(const cv::Mat& image, cv::Mat& labels, int iterations);

} // namespace platform::ml::salient
