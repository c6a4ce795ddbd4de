#pragma once
// What one forward pass of a network read from a file will hold, worked out from its shapes before
// a run allocates: a file of a few hundred bytes can ask for gigabytes. Counted in 64 bits, as
// OpenCV's own memory estimate overflows on such shapes.

#include <opencv2/dnn.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::ml::opencv {

// The floats every layer's outputs hold for one run on `input`, capped at `cap` + 1 so that no sum
// overflows; nothing when a layer makes a tensor with a negative or absurd side.
inline std::optional<std::uint64_t> networkRunFloats(cv::dnn::Net& net, const cv::dnn::MatShape& input,
                                                     std::uint64_t cap) {
    std::vector<int> layerIds;
    std::vector<std::vector<cv::dnn::MatShape>> layerInputs, layerOutputs;
    net.getLayersShapes(input, layerIds, layerInputs, layerOutputs);
    std::uint64_t total = 0;
    for (const auto& outputs : layerOutputs)
        for (const auto& shape : outputs) {
            std::uint64_t n = 1;
            for (int d : shape) {
                if (d < 0 || d > (1 << 20)) return std::nullopt;
                n = std::min<std::uint64_t>(n * static_cast<std::uint64_t>(d), cap + 1);
            }
            total = std::min<std::uint64_t>(total + n, cap + 1);
        }
    return total;
}

} // namespace platform::ml::opencv
