#pragma once
// The source drawn through a matrix; the parts of the target it does not cover stay opaque
// black.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class TransformDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& source, const Matrix4& transform, const TexturePtr& target,
              const std::vector<float>& vertices = {}, const std::vector<float>& texCoords = {},
              const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
