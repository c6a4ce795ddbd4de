#pragma once
// Runs the salient-object model on a photo and turns its output into a grey image. The run is
// synchronous: the completion has run when `predict` returns.

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <vector>

namespace tintora {

class u2netp;

class MLModelcommunicator {
public:
    // Nothing (with "Failed to load CoreML model") without a model.
    static std::shared_ptr<MLModelcommunicator> create(std::shared_ptr<u2netp> model);
    ~MLModelcommunicator();

    void predict(const platform::graphics::ImagePtr& image,
                 const std::function<void(platform::graphics::ImagePtr)>& completion);

    // A model output of values on the scale -1..1 as a grey image: -1 black, 0 mid grey,
    // 1 white (values outside are clamped). Nothing when the count does not match the size.
    static platform::graphics::ImagePtr imageFromMultiArray(const std::vector<float>& values, int width,
                                                            int height);

    std::shared_ptr<u2netp> visionModel;
};

} // namespace tintora
