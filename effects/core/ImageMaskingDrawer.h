#pragma once
// The mask editor result picture: the image where the mask marks the subject (dark),
// transparent elsewhere. Standard quad; every pixel is written (or, for a region, every
// pixel of the region).

#include "effects/core/RenderingResources.h"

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
    // The same picture redrawn only inside `region` (fractions of the target, origin top-left,
    // clipped to 0..1), the rest of the target kept: after a brush stroke only the part it
    // touched changes.
    void drawRegion(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                    const platform::graphics::Rect& region, const CommandBufferPtr& commandBuffer = nullptr);
};

} // namespace tintora
