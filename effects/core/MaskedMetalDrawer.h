#pragma once
// The image with a mask applied: kept where the mask marks the subject (dark), cleared where
// it is background (light).

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class MaskedMetalDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
              const DrawablePtr& drawable = nullptr, const std::vector<float>& vertices = {},
              const std::vector<float>& texCoords = {});
    // The masked image at the size of the image, or nothing without textures.
    platform::graphics::ImagePtr makeMaskedImage(const platform::graphics::ImagePtr& image,
                                                 const platform::graphics::ImagePtr& mask);
    // The same drawn from the image's texture into a new texture of its size, which is
    // returned (the image's pixels are not uploaded again); nothing without textures.
    TexturePtr makeMaskedTexture(const TexturePtr& image, const platform::graphics::ImagePtr& mask);
};

} // namespace tintora
