#pragma once
// The pop effect: hues inside a range keep (and gain) their colour, the rest turn towards
// grey. The seven values of a pop preset, by name; see EffectShaders.glsl for the formula.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class CommandBuffer;
class Drawable;
class Texture;
} // namespace platform::gpu

namespace tintora {

class PhotoPopDrawer {
public:
    using TexturePtr = std::shared_ptr<platform::gpu::Texture>;
    using CommandBufferPtr = std::shared_ptr<platform::gpu::CommandBuffer>;
    using DrawablePtr = std::shared_ptr<platform::gpu::Drawable>;

    struct Values {
        float effectAmount = 0;
        float skinHueTolerance = 0;
        float maxSaturationShift = 0;
        float hueLimitLow = 0;
        float hueLimitHigh = 0;
        float saturationLimitLow = 0;
        float valueLimitLow = 0;
    };
    void draw(const TexturePtr& source, const Values& effect, const TexturePtr& target,
              const DrawablePtr& drawable = nullptr, const std::vector<float>& vertices = {},
              const std::vector<float>& texCoords = {});
};

} // namespace tintora
