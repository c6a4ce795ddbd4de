/*
 * Creates the editor's state only after the photo has become an image model, so a failed photo
 * yields no half-built project.
 */
#include "effects/core/PhotoPopProjectModel.h"

namespace tintora {

std::shared_ptr<PhotoPopProjectModel> PhotoPopProjectModel::create(const platform::graphics::ImagePtr& image,
                                                                   PhotoPopEffectType effectType) {
    auto photo = ImageModel::create(image);
    if (!photo) return nullptr;
    return std::make_shared<PhotoPopProjectModel>(std::move(photo), effectType);
}

} // namespace tintora
