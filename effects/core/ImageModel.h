#pragma once
// One photo of an effect editor: the photo, a thumbnail of at most 128 pixels on its longer
// side, its GPU texture, an opacity and the placement used when it is drawn as an overlay. A
// picture made on the GPU has its texture only, until its pixels are asked for.

#include "effects/core/TransformationModel.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace platform::gpu {
class Texture;
}

namespace tintora {

class ImageModel {
public:
    // The whole model of a photo (scale 1). Nothing when the photo has no pixels or no texture
    // can be made (no GPU): callers go without the model.
    static std::shared_ptr<ImageModel> create(const platform::graphics::ImagePtr& image);
    // The same with the texture that already holds the photo's pixels (made on the GPU).
    static std::shared_ptr<ImageModel> create(const platform::graphics::ImagePtr& image,
                                              std::shared_ptr<platform::gpu::Texture> texture);
    // A picture made on the GPU (a subject cut-out): its texture only. Its pixels are read back
    // when `picture` first asks for them, which drawing never does; it has no thumbnail.
    // Nothing without a texture.
    static std::shared_ptr<ImageModel> createFromTexture(std::shared_ptr<platform::gpu::Texture> texture);
    // The thumbnail size of a photo of W x H pixels (128 on the longer side, floored).
    static platform::graphics::Size thumbSize(double width, double height);

    const double maxThumbSize = 128;
    platform::graphics::ImagePtr image;
    platform::graphics::ImagePtr thumb;
    std::shared_ptr<TransformationModel> transformation = std::make_shared<TransformationModel>();
    float opacity = 1.0f;
    std::shared_ptr<platform::gpu::Texture> texturMTL;

    // `image`; for a model made from a texture, its pixels read back first (main thread).
    platform::graphics::ImagePtr picture();
};

} // namespace tintora
