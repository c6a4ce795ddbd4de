#pragma once
// Small fixtures for the ml tests: sample photos, solid images, a scratch folder.

#include "platform/graphics/Image.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A fresh folder per test, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tintora-ml-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path() const { return m_path.string(); }
    std::string write(const std::string& file, const std::string& bytes) const {
        auto p = m_path / file;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace mltest
