#include "effects/core/MaskedMetalDrawer.h"

#include "effects/core/DrawerPipeline.h"

namespace tintora {

namespace {
DrawerPipeline& maskedMetalDrawerPipeline() {
    static DrawerPipeline p("maskedMetalDrawerFragment", false);
    return p;
}
} // namespace

void MaskedMetalDrawer::draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                             const DrawablePtr& drawable, const std::vector<float>& vertices,
                             const std::vector<float>& texCoords) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.clearColor = {0, 0, 0, 1};
    p.textures = {{0, image}, {1, mask}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    p.drawable = drawable;
    maskedMetalDrawerPipeline().draw(p);
}

platform::graphics::ImagePtr MaskedMetalDrawer::makeMaskedImage(const platform::graphics::ImagePtr& image,
                                                                const platform::graphics::ImagePtr& mask) {
    auto& res = RenderingResources::shared();
    auto imageTexture = res.makeTexture(image);
    auto maskTexture = res.makeTexture(mask);
    if (!imageTexture || !maskTexture) return nullptr;
    auto target = res.makeTargetTexture(image->pixelWidth(), image->pixelHeight());
    if (!target) return nullptr;
    draw(imageTexture, maskTexture, target);
    return res.makeImage(target, true);
}

} // namespace tintora
