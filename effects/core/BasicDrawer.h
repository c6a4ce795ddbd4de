/*
 * Declares a single-texture draw whose opacity is chosen per call. The class declares no data
 * members, so nothing in an instance carries over from one draw to the next.
 */
#pragma once
// The source at opacity `value` (1 = an exact copy), stretched over the target.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class DrawerPipeline;

class BasicDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    // `value` comes last, so a caller that changes only the opacity must spell out every default
    // before it.
    void draw(const TexturePtr& source, const TexturePtr& target, const DrawablePtr& drawable = nullptr,
              const std::vector<float>& vertices = {}, const std::vector<float>& texCoords = {},
              const CommandBufferPtr& commandBuffer = nullptr, float value = 1.0f);
    static DrawerPipeline& pipeline();
};

} // namespace tintora
