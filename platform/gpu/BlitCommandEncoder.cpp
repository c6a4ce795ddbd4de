/*
 * Checks texture copies and records them as steps on a command buffer, so no GL copy happens until
 * that buffer is committed. The whole-texture overload only compares sizes and hands over to the
 * region overload, which makes the remaining checks. Each recorded step picks its GL path when it
 * runs, from what the device's GL resources report.
 */
#include "platform/gpu/BlitCommandEncoder.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/Texture.h"

#include <GLES3/gl32.h>

namespace platform::gpu {

namespace log = platform::foundation::log;

void BlitCommandEncoder::copyFromTexture(const std::shared_ptr<Texture>& source, const Region& r,
                                         const std::shared_ptr<Texture>& destination, int dx, int dy) {
    if (m_ended || !source || !destination) return;
    // Region ends are exclusive: with a source 100 texels wide, x 60 and width 40 reach 100 and
    // fit, while width 41 is refused.
    if (source->pixelFormat() != destination->pixelFormat() || r.width <= 0 || r.height <= 0 || r.x < 0 ||
        r.y < 0 || r.x + r.width > source->width() || r.y + r.height > source->height() || dx < 0 || dy < 0 ||
        dx + r.width > destination->width() || dy + r.height > destination->height()) {
        log::error("GPU: texture copy refused: formats differ or the region does not fit");
        return;
    }
    // The captured shared pointers keep both textures alive until the step has run.
    m_commandBuffer->record([source, destination, r, dx, dy] {
        if (source->device()->gl().copyImage) {
            glCopyImageSubData(source->glName(), GL_TEXTURE_2D, 0, r.x, r.y, 0, destination->glName(),
                               GL_TEXTURE_2D, 0, dx, dy, 0, r.width, r.height, 1);
        } else {
            // Both rectangles have the same size, so the blit does no scaling and GL_NEAREST
            // copies texels one to one.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination->framebuffer());
            glBlitFramebuffer(r.x, r.y, r.x + r.width, r.y + r.height, dx, dy, dx + r.width, dy + r.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    });
}

void BlitCommandEncoder::copyFromTexture(const std::shared_ptr<Texture>& source,
                                         const std::shared_ptr<Texture>& destination) {
    if (!source || !destination) return;
    if (source->width() != destination->width() || source->height() != destination->height()) {
        log::error("GPU: texture copy refused: sizes differ");
        return;
    }
    copyFromTexture(source, Region::make2D(0, 0, source->width(), source->height()), destination, 0, 0);
}

} // namespace platform::gpu
