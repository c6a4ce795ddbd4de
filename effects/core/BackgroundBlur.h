#pragma once
// The sharp image where the mask marks the subject (dark), the blurred copy elsewhere.
// Standard quad, cleared to opaque black first, its own command buffer, committed.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class BackgroundBlur {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    void draw(const TexturePtr& image, const TexturePtr& blurred, const TexturePtr& mask,
              const TexturePtr& target);
};

} // namespace tintora
