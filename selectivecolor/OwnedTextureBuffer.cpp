#include "selectivecolor/OwnedTextureBuffer.h"

#include "selectivecolor/ShaderManager.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"

namespace tintora {

namespace {

void deleteOwnedCanvasTexture(unsigned name) {
    glDeleteTextures(1, &name);
}

void deleteOwnedCanvasFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}

} // namespace

OwnedTextureBuffer OwnedTextureBuffer::adopt(const TextureBufferInfo& info) {
    OwnedTextureBuffer owned;
    owned.m_info = info;
    const auto context = platform::gl::GLContext::currentContext();
    // Without a GLContext of ours current the names belong to whatever context is current,
    // and are deleted in the one current when the owner goes.
    std::shared_ptr<const platform::gpu::GlNameScope> shared;
    std::shared_ptr<const platform::gpu::GlNameScope> own;
    if (context) {
        shared = context->sharegroup();
        own = context->ownObjectScope();
    }
    if (info.textureId)
        owned.m_texture = platform::gpu::GlName(info.textureId, deleteOwnedCanvasTexture, shared);
    if (info.hasFrameBuffer())
        owned.m_frameBuffer = platform::gpu::GlName(info.frameBufferId, deleteOwnedCanvasFramebuffer, own);
    return owned;
}

OwnedTextureBuffer OwnedTextureBuffer::renderTarget(const platform::graphics::Size& size) {
    return adopt(ShaderManager::generateTextureBufferInfoWithSize(size));
}

OwnedTextureBuffer OwnedTextureBuffer::fromImage(const platform::graphics::ImagePtr& image,
                                                 const platform::graphics::Size& size) {
    return adopt(ShaderManager::textureFromUIImage(image, size));
}

} // namespace tintora
