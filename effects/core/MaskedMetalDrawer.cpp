/*
 * Blends an image with its mask in a single pass, and builds whole-image helpers on top of that
 * pass. makeMaskedImage uploads the photo and hands its texture to makeMaskedTexture, which
 * uploads the mask, allocates the target and draws; only then is the result turned back into an
 * image. The pipeline is shared by every instance, so a drawer carries no state of its own.
 */
#include "effects/core/MaskedMetalDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"
#include "platform/gpu/Texture.h"

namespace tintora {

namespace {
// Built on the first call and kept for the life of the process.
DrawerPipeline& maskedMetalDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::masked);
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
    auto target = makeMaskedTexture(res.makeTexture(image), mask);
    return target ? res.makeImage(target, true) : nullptr;
}

MaskedMetalDrawer::TexturePtr MaskedMetalDrawer::makeMaskedTexture(const TexturePtr& image,
                                                                   const platform::graphics::ImagePtr& mask) {
    auto& res = RenderingResources::shared();
    auto maskTexture = res.makeTexture(mask);
    // Also catches a photo that gave no texture in makeMaskedImage, which passes its upload on
    // untested.
    if (!image || !maskTexture) return nullptr;
    // The image sets the size: a 4000 x 3000 photo with a 1024 x 1024 mask gives a 4000 x 3000
    // result.
    auto target = res.makeTargetTexture(image->width(), image->height());
    if (!target) return nullptr;
    draw(image, maskTexture, target);
    return target;
}

} // namespace tintora
