/*
 * Packs a preset's seven values and the photo into one pass for the pop pipeline, which all
 * instances share. The drawer keeps nothing between calls, so the caller passes the values each
 * time.
 */
#include "effects/core/PhotoPopDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& photoPopDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::photoPop);
    return p;
}
} // namespace

void PhotoPopDrawer::draw(const TexturePtr& source, const Values& effect, const TexturePtr& target,
                          const DrawablePtr& drawable, const std::vector<float>& vertices,
                          const std::vector<float>& texCoords) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.clearColor = {0, 0, 0, 1};
    p.textures = {{0, source}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    // The position in this array is the binding index the value is sent under: effectAmount goes
    // to 0 and valueLimitLow to 6. Reordering it would feed the shader the wrong parameters
    // without any compile error.
    const float values[7] = {effect.effectAmount, effect.skinHueTolerance, effect.maxSaturationShift,
                             effect.hueLimitLow,  effect.hueLimitHigh,     effect.saturationLimitLow,
                             effect.valueLimitLow};
    for (int i = 0; i < 7; ++i)
        p.fragmentBytes.push_back({i, DrawerPipeline::bytesOf(values[i])});
    p.drawable = drawable;
    photoPopDrawerPipeline().draw(p);
}

} // namespace tintora
