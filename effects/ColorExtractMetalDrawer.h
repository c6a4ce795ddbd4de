#pragma once
// The source placed by a matrix and reduced to its share of a colour (luminance x colour).
// A colour of fewer than four components draws nothing.

#include "effects/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class ColorExtractMetalDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    // `color`: red, green, blue, alpha (0..1).
    void draw(const TexturePtr& source, const std::vector<float>& color, const TexturePtr& target,
              const Matrix4& transform, const DrawablePtr& drawable = nullptr,
              const std::vector<float>& vertices = {}, const std::vector<float>& texCoords = {},
              const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
