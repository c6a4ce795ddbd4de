#pragma once
// The packaged salient-object model "u2netp": subject light on a dark ground at the model's
// own output size (kOutputSize square), whatever the photo's size. Without an installed
// network file the model-free salient-object back end stands in for it.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform::ml {
class SubjectSegmenter;
}

namespace tintora {

class u2netp {
public:
    static constexpr int kOutputSize = 320;
    // Loads the model; nothing (with a reason in `error`) when it cannot be loaded.
    static std::shared_ptr<u2netp> create(std::string* error = nullptr);

    // The saliency map of the photo stretched to the model's input (scale to fill).
    platform::graphics::ImagePtr prediction(const platform::graphics::ImagePtr& image) const;

    explicit u2netp(const platform::ml::SubjectSegmenter* model) : model(model) {}
    const platform::ml::SubjectSegmenter* model;
};

} // namespace tintora
