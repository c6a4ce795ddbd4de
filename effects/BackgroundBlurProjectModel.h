#pragma once
// The in-memory model of the background-blur editor: the photo, its subject mask and the
// blur strength.

#include "effects/ImageModel.h"

#include <memory>

namespace tintora {

class BackgroundBlurProjectModel {
public:
    static constexpr float kDefaultBlurValue = 0.25f;
    std::shared_ptr<ImageModel> originalImageModel;
    std::shared_ptr<ImageModel> maskImageModel;
    float blurValue = kDefaultBlurValue;
};

} // namespace tintora
