/*
 * Renders the blend along one of two paths, chosen by whether the target is also an input. A
 * separate target is drawn directly, and the pipeline receives the caller's command buffer and
 * drawable. An aliased target gets a scratch pass followed by a blit, and then presenting, and
 * committing a buffer made here, fall to this function.
 */
#include "effects/core/MaxBlendingMetalDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"

#include "platform/gpu/BlitCommandEncoder.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Texture.h"

namespace tintora {

static DrawerPipeline& maxPipeline() {
    static DrawerPipeline p(drawerKinds::maxBlending);
    return p;
}

void MaxBlendingMetalDrawer::draw(const TexturePtr& first, const TexturePtr& second, const TexturePtr& target,
                                  const DrawablePtr& drawable, const std::vector<float>& vertices,
                                  const std::vector<float>& texCoords, const CommandBufferPtr& commandBuffer,
                                  float value) {
    if (!target || !maxPipeline().get()) return;
    const bool aliased = target == first || target == second;
    auto& res = RenderingResources::shared();
    auto cb = commandBuffer;
    const bool own = !cb;
    // Only the aliased path needs a buffer up front, because the pass and the copy must be encoded
    // into the same one, in that order.
    if (own && aliased) {
        if (!res.commandQueue || !(cb = res.commandQueue->commandBuffer())) return;
    }
    DrawerPipeline::Pass p;
    p.target = aliased ? res.makeTargetTexture(target->width(), target->height()) : target;
    if (!p.target) return;
    p.textures = {{0, first}, {1, second}};
    p.vertices = vertices;
    p.texCoords = texCoords;
    p.fragmentBytes = {{2, DrawerPipeline::bytesOf(value)}};
    p.commandBuffer = cb;
    // Held back when aliased: the target has no result until the blit below, so the present is
    // encoded after it.
    p.drawable = aliased ? nullptr : drawable;
    if (!maxPipeline().draw(p) || !aliased) return;
    auto blit = cb->blitCommandEncoder();
    if (blit) {
        blit->copyFromTexture(p.target, target);
        blit->endEncoding();
    }
    if (drawable) cb->presentDrawable(drawable);
    // A caller's buffer is left uncommitted, so the caller can add more passes and must commit it.
    if (own) cb->commit();
}

} // namespace tintora
