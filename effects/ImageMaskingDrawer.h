#pragma once
// The mask editor result picture: the image where the mask marks the subject (dark),
// transparent elsewhere. Standard quad; every pixel is written.

#include "effects/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class ImageMaskingDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
              const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
