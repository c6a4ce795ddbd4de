/*
 * Sets up one textured pass per call and hands it to one of two shared pipelines. Both entry
 * points bind the source at texture index 0 and the colour at fragment index 2; they differ in
 * pipeline, in load action and in which optional inputs they accept.
 */
#include "effects/core/ColorExtractMetalDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"
#include <array>

namespace tintora {

namespace {
DrawerPipeline& colorExtractMetalDrawerPipeline() {
    // A function-local static is built on the first call and then shared by every drawer instance.
    static DrawerPipeline p(drawerKinds::colorExtract);
    return p;
}
DrawerPipeline& colorExtractMaxPipeline() {
    static DrawerPipeline p(drawerKinds::colorExtractMax);
    return p;
}
} // namespace

void ColorExtractMetalDrawer::draw(const TexturePtr& source, const std::vector<float>& color,
                                   const TexturePtr& target, const Matrix4& transform,
                                   const DrawablePtr& drawable, const std::vector<float>& vertices,
                                   const std::vector<float>& texCoords,
                                   const CommandBufferPtr& commandBuffer) {
    if (color.size() < 4) return;
    // Copied into a fixed array so that exactly four floats are passed on, even when the vector
    // holds more.
    const std::array<float, 4> c = {color[0], color[1], color[2], color[3]};
    DrawerPipeline::Pass p;
    p.target = target;
    p.textures = {{0, source}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    p.matrix = transform;
    p.fragmentBytes = {{2, DrawerPipeline::bytesOf(c)}};
    p.commandBuffer = commandBuffer;
    p.drawable = drawable;
    colorExtractMetalDrawerPipeline().draw(p);
}

void ColorExtractMetalDrawer::drawMax(const TexturePtr& source, const std::array<float, 4>& color,
                                      const TexturePtr& target, const Matrix4& transform, bool clearFirst,
                                      const CommandBufferPtr& commandBuffer) {
    DrawerPipeline::Pass p;
    p.target = target;
    // Load keeps the earlier contents for the maximum to compare with, so a series of extracts can
    // build up in one target if only its first call clears.
    p.loadAction = clearFirst ? platform::gpu::LoadAction::Clear : platform::gpu::LoadAction::Load;
    p.textures = {{0, source}};
    p.matrix = transform;
    p.fragmentBytes = {{2, DrawerPipeline::bytesOf(color)}};
    p.commandBuffer = commandBuffer;
    colorExtractMaxPipeline().draw(p);
}

} // namespace tintora
