#pragma once
// The source placed by a matrix and reduced to its share of a colour (luminance x colour).
// A colour of fewer than four components draws nothing.

#include "effects/core/RenderingResources.h"

#include <array>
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
    // The same picture kept in `target` by the per-component maximum (a max blend state, so
    // the target is never sampled): max(target, extract); with `clearFirst` the target is
    // cleared to transparent black in the same pass, so the result is the extract alone.
    // Texels outside the moved quad keep what the target holds.
    void drawMax(const TexturePtr& source, const std::array<float, 4>& color, const TexturePtr& target,
                 const Matrix4& transform, bool clearFirst, const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
