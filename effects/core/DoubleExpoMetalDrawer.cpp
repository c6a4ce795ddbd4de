/*
 * Encodes the screen blend as one cleared quad pass through a pipeline shared by all instances,
 * built on the first draw. No command buffer is handed over, so the pass takes and commits its
 * own.
 */
#include "effects/core/DoubleExpoMetalDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& doubleExpoMetalDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::doubleExpo);
    return p;
}
} // namespace

void DoubleExpoMetalDrawer::draw(const TexturePtr& base, const TexturePtr& overlay, const TexturePtr& target,
                                 const std::vector<float>& vertices, const std::vector<float>& texCoords) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.textures = {{0, base}, {1, overlay}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    doubleExpoMetalDrawerPipeline().draw(p);
}

} // namespace tintora
