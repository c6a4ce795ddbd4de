#pragma once
// The in-memory model of the double-exposure editor: the photo, its subject mask and the
// overlay photo blended into the subject.

#include "platform/graphics/Image.h"

namespace tintora {

class DoubleExpoModel {
public:
    DoubleExpoModel(platform::graphics::ImagePtr originalImage, platform::graphics::ImagePtr maskImage,
                    platform::graphics::ImagePtr overlayImage)
        : originalImage(std::move(originalImage)), maskImage(std::move(maskImage)),
          overlayImage(std::move(overlayImage)) {}
    platform::graphics::ImagePtr originalImage;
    platform::graphics::ImagePtr maskImage;
    platform::graphics::ImagePtr overlayImage;
};

} // namespace tintora
