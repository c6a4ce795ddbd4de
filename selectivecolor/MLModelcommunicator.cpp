/*
 * Wraps the model for synchronous use: it runs a prediction on a photo and hands the result, or
 * null on failure, to a completion. A separate static conversion turns raw float output into an
 * opaque grey image.
 */
#include "selectivecolor/MLModelcommunicator.h"

#include "platform/foundation/Log.h"
#include "selectivecolor/u2netp.h"

#include <algorithm>
#include <cmath>

namespace tintora {

std::shared_ptr<MLModelcommunicator> MLModelcommunicator::create(std::shared_ptr<u2netp> model) {
    if (!model) {
        platform::foundation::log::error("Failed to load CoreML model");
        return nullptr;
    }
    auto runner = std::make_shared<MLModelcommunicator>();
    runner->visionModel = std::move(model);
    return runner;
}

MLModelcommunicator::~MLModelcommunicator() {
    platform::foundation::log::debug("MLModelcommunicator released");
}

void MLModelcommunicator::predict(const platform::graphics::ImagePtr& image,
                                  const std::function<void(platform::graphics::ImagePtr)>& completion) {
    // A missing model and a failed prediction end alike: an error is logged and the completion
    // still runs, with null.
    auto result = visionModel ? visionModel->prediction(image) : nullptr;
    if (!result) platform::foundation::log::error("Unexpected result type from VNCoreMLRequest");
    if (completion) completion(result);
}

platform::graphics::ImagePtr MLModelcommunicator::imageFromMultiArray(const std::vector<float>& values,
                                                                      int width, int height) {
    // The width is widened before multiplying, so the product is not computed in int.
    if (width <= 0 || height <= 0 || values.size() != static_cast<std::size_t>(width) * height)
        return nullptr;
    std::vector<std::uint8_t> bgra(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // NaN and both infinities become -1, so they come out black.
        const float v = std::isfinite(values[i]) ? std::clamp(values[i], -1.0f, 1.0f) : -1.0f;
        // Maps -1..1 to 0..255: -1 gives 0, 0 gives 127.5 and rounds to 128, 0.5 gives 191, 1
        // gives 255.
        const auto g = static_cast<std::uint8_t>(std::lround((v + 1.0f) * 127.5f));
        bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = g;
        bgra[i * 4 + 3] = 255;
    }
    return platform::graphics::Image::create(width, height, std::move(bgra));
}

} // namespace tintora
