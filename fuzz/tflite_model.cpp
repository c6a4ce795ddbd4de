// The person-segmentation model files: a FlatBuffer read with our own bounds-checked reader and
// built into a network, which loading runs once. A damaged or foreign file is refused with a
// reason; one that loads runs on an input of its shape and refuses one of another size.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "platform/ml/TfliteNetwork.h"

#include <opencv2/core/utility.hpp>

using platform::ml::TfliteNetwork;

TINTORA_FUZZ_TARGET(tflite_model) {
    fuzzing::quietLog();
    // One thread: the fuzzer's own speed comes from running many inputs, not from one run's.
    static const bool singleThreaded = [] {
        cv::setNumThreads(1);
        return true;
    }();
    (void)singleThreaded;
    std::string error;
    auto network = TfliteNetwork::loadBytes(std::vector<std::uint8_t>(data, data + size), &error);
    fuzzing::require(network != nullptr || !error.empty(), "a refused model says why");
    if (!network) return 0;
    const int h = network->inputHeight(), w = network->inputWidth(), c = network->inputChannels();
    fuzzing::require(h > 0 && w > 0 && c > 0, "a loaded model has an input shape");
    const std::size_t n = static_cast<std::size_t>(h) * w * c;
    fuzzing::require(network->run(std::vector<float>(n + 1, 0.f)).empty(),
                     "an input of another size is refused");
    std::vector<int> shape;
    const auto out = network->run(std::vector<float>(n, 0.5f), &shape);
    if (!out.empty()) {
        fuzzing::require(shape.size() == 4, "an output has an NHWC shape");
        fuzzing::require(static_cast<std::size_t>(shape[1]) * shape[2] * shape[3] == out.size(),
                         "an output's shape matches its values");
    }
    return 0;
}
