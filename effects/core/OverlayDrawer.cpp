/*
 * Tints the image through the mask in one pass, using a pipeline shared by all instances and a
 * colour read afresh at each draw.
 */
#include "effects/core/OverlayDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& overlayDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::overlay);
    return p;
}
} // namespace

void OverlayDrawer::draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                         const CommandBufferPtr& commandBuffer) {
    if (overlayColorValue.size() < 4) return;
    DrawerPipeline::Pass p;
    p.target = target;
    // The old contents need not be loaded because the quad overwrites them; a smaller quad would
    // leave undefined pixels around it.
    p.loadAction = platform::gpu::LoadAction::DontCare;
    p.textures = {{0, image}, {1, mask}};
    const auto* b = reinterpret_cast<const std::uint8_t*>(overlayColorValue.data());
    // Sends the first four floats as 16 raw bytes; the size check above keeps this read in bounds,
    // and further values are ignored.
    p.fragmentBuffers = {{0, std::vector<std::uint8_t>(b, b + 4 * sizeof(float))}};
    p.commandBuffer = commandBuffer;
    overlayDrawerPipeline().draw(p);
}

} // namespace tintora
