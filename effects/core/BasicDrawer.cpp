/*
 * Packs a single-texture draw into a pass: the source at slot 0, `value` as the bytes of fragment
 * slot 0, and the geometry, command buffer and drawable as given. One pipeline, built on first
 * use, serves all instances.
 */
#include "effects/core/BasicDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

DrawerPipeline& BasicDrawer::pipeline() {
    static DrawerPipeline p(drawerKinds::basic);
    return p;
}

void BasicDrawer::draw(const TexturePtr& source, const TexturePtr& target, const DrawablePtr& drawable,
                       const std::vector<float>& vertices, const std::vector<float>& texCoords,
                       const CommandBufferPtr& commandBuffer, float value) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.textures = {{0, source}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    p.fragmentBytes = {{0, DrawerPipeline::bytesOf(value)}};
    p.commandBuffer = commandBuffer;
    p.drawable = drawable;
    pipeline().draw(p);
}

} // namespace tintora
