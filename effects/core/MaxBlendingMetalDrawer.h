#pragma once
// Per-component maximum of two textures faded in by `value`: mix(first, max(first, second), value).
// A target that is also an input is never sampled while rendered into: the pass renders into a
// scratch texture and copies it over the target afterwards, in the same command buffer.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class MaxBlendingMetalDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& first, const TexturePtr& second, const TexturePtr& target,
              const DrawablePtr& drawable = nullptr, const std::vector<float>& vertices = {},
              const std::vector<float>& texCoords = {}, const CommandBufferPtr& commandBuffer = nullptr,
              float value = 1.0f);
};

} // namespace tintora
