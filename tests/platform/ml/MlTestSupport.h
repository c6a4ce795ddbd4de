#pragma once
// Small fixtures for the ml tests: sample photos and solid images; scratch folders come
// from the shared temporary-folder helper.

#include "platform/graphics/Image.h"
#include "tests/support/platform/TempDir.h"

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

inline ImagePtr solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
        px[i + 3] = a;
    }
    return Image::create(w, h, std::move(px));
}

} // namespace mltest
