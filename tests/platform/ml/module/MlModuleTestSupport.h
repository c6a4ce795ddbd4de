#pragma once
// For the tests of the machine-learning front on its own (no OpenCV linked): whether OpenCV is
// in the process, and sample photos read with our own decoder.

#include "platform/graphics/ImageCodec.h"

#include <fstream>
#include <iterator>
#include <string>

namespace mlmoduletest {

inline bool openCvMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libopencv_core") != std::string::npos;
}

inline platform::graphics::ImagePtr samplePhoto(const std::string& name) {
    return platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" +
                                                      name)
        .image;
}

} // namespace mlmoduletest
