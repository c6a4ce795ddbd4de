#pragma once
// Small fixtures for the ml tests: sample photos and solid images; scratch folders come
// from the shared temporary-folder helper.

#include "platform/graphics/Image.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mltest {

using platform::graphics::Image;
using platform::graphics::ImagePtr;

inline ImagePtr fromBgr(const cv::Mat& bgr) {
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    std::vector<std::uint8_t> px(bgra.datastart, bgra.dataend);
    return Image::create(bgra.cols, bgra.rows, std::move(px));
}

inline ImagePtr samplePhoto(const std::string& name) {
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" + name, cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    return fromBgr(bgr);
}

// A hand-traced outline ("x y" a line, '#' comments) as a filled 0/255 mask of the given size.
inline cv::Mat tracedOutline(const std::string& path, cv::Size size) {
    std::ifstream in(path);
    std::vector<cv::Point> points;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int x = 0, y = 0;
        if (fields >> x >> y) points.emplace_back(x, y);
    }
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    if (points.size() >= 3) cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(255));
    return mask;
}

inline double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b) {
    const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
    return either > 0 ? both / either : 0.0;
}

using platform_test::Rgba;
using platform_test::solidImage;

} // namespace mltest
