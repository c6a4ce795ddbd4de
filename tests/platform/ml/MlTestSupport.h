#pragma once
// Small fixtures for the ml tests: sample photos and solid images; scratch folders come
// from the shared temporary-folder helper.

#include "platform/graphics/Image.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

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

using platform_test::Rgba;
using platform_test::solidImage;

} // namespace mltest
