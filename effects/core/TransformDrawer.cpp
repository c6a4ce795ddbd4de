/*
 * Draws one texture through a matrix by filling in a pass for a pipeline that all instances of
 * this class share.
 */
#include "effects/core/TransformDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& transformDrawerPipeline() {
    // Built on the first draw and kept for later ones; the language guarantees that this
    // initialisation happens once, even across threads.
    static DrawerPipeline p(drawerKinds::transform);
    return p;
}
} // namespace

void TransformDrawer::draw(const TexturePtr& source, const Matrix4& transform, const TexturePtr& target,
                           const std::vector<float>& vertices, const std::vector<float>& texCoords,
                           const CommandBufferPtr& commandBuffer) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.clearColor = {0, 0, 0, 1};
    p.textures = {{0, source}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    p.matrix = transform;
    p.commandBuffer = commandBuffer;
    transformDrawerPipeline().draw(p);
}

} // namespace tintora
