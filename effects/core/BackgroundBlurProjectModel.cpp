/*
 * Builds the model from a photo and its mask. The overload taking two images wraps the photo and
 * passes it to the other, which rejects a missing part, so what `create` returns is either null or
 * complete.
 */
#include "effects/core/BackgroundBlurProjectModel.h"

namespace tintora {

std::shared_ptr<BackgroundBlurProjectModel>
BackgroundBlurProjectModel::create(const platform::graphics::ImagePtr& originalImage,
                                   const platform::graphics::ImagePtr& maskImage) {
    return create(ImageModel::create(originalImage), maskImage);
}

std::shared_ptr<BackgroundBlurProjectModel>
BackgroundBlurProjectModel::create(std::shared_ptr<ImageModel> original,
                                   const platform::graphics::ImagePtr& maskImage) {
    if (!original) return nullptr;
    auto mask = ImageModel::create(maskImage);
    if (!mask) return nullptr;
    return std::make_shared<BackgroundBlurProjectModel>(std::move(original), std::move(mask));
}

} // namespace tintora
