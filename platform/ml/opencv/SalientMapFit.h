#pragma once
// A segmentation network's map fitted to the photo.

#include <opencv2/core.hpp>

namespace platform::ml::salient {

// The subject (0..255, refined to the photo's edges) of the network's map `weight` (0..255 subject
// weight, at the working copy's size) on the working copy `work` (BGR).
cv::Mat fitMap(const cv::Mat& work, const cv::Mat& weight);

} // namespace platform::ml::salient
