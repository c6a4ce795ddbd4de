#pragma once
// The in-memory model of the background-blur editor: the photo, its subject mask (subject
// dark) and the blur strength (0..1; sigma = strength x 100), 0.25 when made.

#include "effects/core/ImageModel.h"

#include <memory>

namespace tintora {

class BackgroundBlurProjectModel {
public:
    static constexpr float kDefaultBlurValue = 0.25f;

    // The model of a photo and its mask; nothing when either has no texture.
    static std::shared_ptr<BackgroundBlurProjectModel>
    create(const platform::graphics::ImagePtr& originalImage, const platform::graphics::ImagePtr& maskImage);
    // The same from the photo's model made beforehand.
    static std::shared_ptr<BackgroundBlurProjectModel> create(std::shared_ptr<ImageModel> original,
                                                              const platform::graphics::ImagePtr& maskImage);
    BackgroundBlurProjectModel(std::shared_ptr<ImageModel> original, std::shared_ptr<ImageModel> mask)
        : originalImageModel(std::move(original)), maskImageModel(std::move(mask)) {}

    std::shared_ptr<ImageModel> originalImageModel;
    std::shared_ptr<ImageModel> maskImageModel;
    float blurValue = kDefaultBlurValue;
};

} // namespace tintora
