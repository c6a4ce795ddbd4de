/*
 * Binds an image at slot 0 and its mask at slot 1 and runs them through one pipeline, which is
 * built on the first draw and shared by all instances.
 */
#include "effects/ImageMaskingDrawer.h"

#include "effects/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& imageMaskingDrawerPipeline() {
    static DrawerPipeline p("imageMaskingDrawerFragment", false);
    return p;
}
} // namespace

void ImageMaskingDrawer::draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                              const CommandBufferPtr& commandBuffer) {
    DrawerPipeline::Pass p;
    p.target = target;
    // Every pixel is overwritten, so the target's old contents need not be loaded.
    p.loadAction = platform::gpu::LoadAction::DontCare;
    p.textures = {{0, image}, {1, mask}};
    p.commandBuffer = commandBuffer;
    imageMaskingDrawerPipeline().draw(p);
}

} // namespace tintora
