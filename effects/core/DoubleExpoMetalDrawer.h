#pragma once
// The double-exposure picture: the masked subject (base) and the placed, faded overlay
// combined by the premultiplied screen operator. Always its own command buffer, committed.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class DoubleExpoMetalDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& base, const TexturePtr& overlay, const TexturePtr& target,
              const std::vector<float>& vertices = {}, const std::vector<float>& texCoords = {});
};

} // namespace tintora
