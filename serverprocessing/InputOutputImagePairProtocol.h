#pragma once
// What the before/after panel shows: an input image and, once a request succeeded, an output.

#include "platform/graphics/Image.h"

namespace tintora {

class InputOutputImagePairProtocol {
public:
    virtual ~InputOutputImagePairProtocol() = default;
    virtual platform::graphics::ImagePtr pairInputImage() const = 0;
    virtual platform::graphics::ImagePtr pairOutputImage() const = 0;
};

} // namespace tintora
