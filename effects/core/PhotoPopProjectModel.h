#pragma once
// The pop-effect editor's state: the photo (with its texture) and the chosen preset. The
// preset always is the collection's entry of `effectType`.

#include "effects/core/ImageModel.h"
#include "effects/core/PhotoPopEffect.h"

#include <memory>

namespace tintora {

class PhotoPopProjectModel {
public:
    // Nothing when the photo has no texture (no pixels, no GPU).
    static std::shared_ptr<PhotoPopProjectModel> create(const platform::graphics::ImagePtr& image,
                                                        PhotoPopEffectType effectType);
    PhotoPopProjectModel(std::shared_ptr<ImageModel> originalImage, PhotoPopEffectType effectType)
        : originalImage(std::move(originalImage)), effectType(effectType),
          photoPopEffect(PhotoPopEffectsCollection::shared().effect(effectType)) {}

    std::shared_ptr<ImageModel> originalImage;
    PhotoPopEffectType effectType;
    std::shared_ptr<const PhotoPopEffect> photoPopEffect;

    void updateEffect(PhotoPopEffectType type) {
        effectType = type;
        photoPopEffect = PhotoPopEffectsCollection::shared().effect(type);
    }
};

} // namespace tintora
