/*
 * Binds the sharp image, its blurred copy and the mask at slots 0 to 2 and runs them through one
 * pipeline, built on the first draw and shared by all instances.
 */
#include "effects/core/BackgroundBlur.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& backgroundBlurPipeline() {
    static DrawerPipeline p(drawerKinds::backgroundBlur);
    return p;
}
} // namespace

void BackgroundBlur::draw(const TexturePtr& image, const TexturePtr& blurred, const TexturePtr& mask,
                          const TexturePtr& target) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.clearColor = {0, 0, 0, 1};
    p.textures = {{0, image}, {1, blurred}, {2, mask}};
    backgroundBlurPipeline().draw(p);
}

} // namespace tintora
