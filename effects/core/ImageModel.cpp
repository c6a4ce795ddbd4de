/*
 * Builds the models that pair a photo with its GPU texture and thumbnail. A model made from a
 * photo gets all three at once or is not made at all, while one made from a texture starts without
 * pixels and fills them in at the first request.
 */
#include "effects/core/ImageModel.h"

#include "effects/core/RenderingResources.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>

namespace tintora {

platform::graphics::Size ImageModel::thumbSize(double width, double height) {
    // 4000 x 3000 gives r = 96 and so 128 x 96; 3000 x 4000 gives r = 170, over the limit, and so
    // 96 x 128.
    const double r = std::floor(height / width * 128);
    if (r > 128) return {std::floor(128 / r * 128), 128};
    return {128, r};
}

std::shared_ptr<ImageModel> ImageModel::create(const platform::graphics::ImagePtr& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    return create(image, RenderingResources::shared().makeTexture(image));
}

std::shared_ptr<ImageModel> ImageModel::create(const platform::graphics::ImagePtr& image,
                                               std::shared_ptr<platform::gpu::Texture> texture) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0 || !texture) return nullptr;
    auto model = std::make_shared<ImageModel>();
    model->image = image;
    const auto size = thumbSize(image->pixelWidth(), image->pixelHeight());
    // Very long photos floor to zero on the short side: 10000 x 50 gives a height of 0, raised
    // here to 1.
    const int tw = std::max(1, static_cast<int>(size.width)), th = std::max(1, static_cast<int>(size.height));
    model->thumb = platform::graphics::ImageUtils::resize(image, tw, th);
    model->texturMTL = std::move(texture);
    if (!model->thumb) return nullptr;
    return model;
}

std::shared_ptr<ImageModel> ImageModel::createFromTexture(std::shared_ptr<platform::gpu::Texture> texture) {
    if (!texture) return nullptr;
    auto model = std::make_shared<ImageModel>();
    model->texturMTL = std::move(texture);
    return model;
}

platform::graphics::ImagePtr ImageModel::picture() {
    // The read-back is stored in the model, so later calls return the same image without going to
    // the GPU again.
    if (!image && texturMTL) image = RenderingResources::shared().makeImage(texturMTL, true);
    return image;
}

} // namespace tintora
