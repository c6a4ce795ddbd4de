#pragma once
// The in-memory model of the split-colour editor: the photo and its subject mask.

#include "platform/graphics/Image.h"

#include <memory>

namespace tintora {

class SplitColorProjectModel {
public:
    SplitColorProjectModel(platform::graphics::ImagePtr image, platform::graphics::ImagePtr maskImage)
        : image(std::move(image)), maskImage(std::move(maskImage)) {}
    platform::graphics::ImagePtr image;
    platform::graphics::ImagePtr maskImage;
};

} // namespace tintora
