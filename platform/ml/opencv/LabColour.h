#pragma once
// CIE Lab colours of 8-bit sRGB pixels (D65 white), worked out directly: the salient-object rules
// measure colour differences in Lab, and OpenCV's own conversion spends 0.2 s of CPU building its
// tables on first use, in every process that loads the mask module.

#include <opencv2/core.hpp>

namespace platform::ml::opencv {

// `bgr` (CV_8UC3) as CV_32FC3 Lab: L in 0..100, a and b about −128..127.
cv::Mat labFloats(const cv::Mat& bgr);

// `bgr` (CV_8UC3) as CV_8UC3 Lab in OpenCV's 8-bit encoding: L × 255/100, a + 128, b + 128, rounded.
cv::Mat labBytes(const cv::Mat& bgr);

} // namespace platform::ml::opencv
