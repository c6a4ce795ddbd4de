#include "effects/core/ImageMaskingDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"
#include "platform/gpu/Texture.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace {
DrawerPipeline& imageMaskingDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::imageMasking);
    return p;
}
} // namespace

void ImageMaskingDrawer::draw(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                              const CommandBufferPtr& commandBuffer) {
    DrawerPipeline::Pass p;
    p.target = target;
    p.loadAction = platform::gpu::LoadAction::DontCare;
    p.textures = {{0, image}, {1, mask}};
    p.commandBuffer = commandBuffer;
    imageMaskingDrawerPipeline().draw(p);
}

void ImageMaskingDrawer::drawRegion(const TexturePtr& image, const TexturePtr& mask, const TexturePtr& target,
                                    const platform::graphics::Rect& region,
                                    const CommandBufferPtr& commandBuffer) {
    if (!target) return;
    // Whole target pixels, so that every pixel inside is shaded exactly as the full quad
    // shades it (same texture coordinate at its centre) and none outside is touched.
    const double w = target->width(), h = target->height();
    const double x0 = std::clamp(std::floor(region.minX() * w), 0.0, w);
    const double x1 = std::clamp(std::ceil(region.maxX() * w), 0.0, w);
    const double y0 = std::clamp(std::floor(region.minY() * h), 0.0, h);
    const double y1 = std::clamp(std::ceil(region.maxY() * h), 0.0, h);
    if (x1 <= x0 || y1 <= y0) return;
    const float u0 = float(x0 / w), u1 = float(x1 / w), v0 = float(y0 / h), v1 = float(y1 / h);
    // Quad order of the standard quad: bottom-left, bottom-right, top-left, top-right; texture
    // coordinates have their origin at the top-left.
    DrawerPipeline::Pass p;
    p.target = target;
    p.loadAction = platform::gpu::LoadAction::Load;
    p.textures = {{0, image}, {1, mask}};
    p.vertices = {2 * u0 - 1, 1 - 2 * v1, 2 * u1 - 1, 1 - 2 * v1,
                  2 * u0 - 1, 1 - 2 * v0, 2 * u1 - 1, 1 - 2 * v0};
    p.texCoords = {u0, v1, u1, v1, u0, v0, u1, v0};
    p.commandBuffer = commandBuffer;
    imageMaskingDrawerPipeline().draw(p);
}

} // namespace tintora
