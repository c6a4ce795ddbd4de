#include "effects/core/BackgroundBlurProjectModel.h"

namespace tintora {

std::shared_ptr<BackgroundBlurProjectModel>
BackgroundBlurProjectModel::create(const platform::graphics::ImagePtr& originalImage,
                                   const platform::graphics::ImagePtr& maskImage) {
    auto original = ImageModel::create(originalImage);
    auto mask = ImageModel::create(maskImage);
    if (!original || !mask) return nullptr;
    return std::make_shared<BackgroundBlurProjectModel>(std::move(original), std::move(mask));
}

} // namespace tintora
