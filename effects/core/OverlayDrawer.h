#pragma once
// The image tinted by overlayColorValue (red, green, blue, strength) where the mask marks
// the subject (dark). Standard quad; every pixel is written. A colour of fewer than four
// values draws nothing.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class OverlayDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    std::vector<float> overlayColorValue = {0.36f, 0.76f, 0.92f, 0.9f};
    void draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
              const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
