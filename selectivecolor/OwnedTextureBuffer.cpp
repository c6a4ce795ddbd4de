/*
 * Makes the textures the canvas draws into or samples, and gives each GL name one owner that
 * deletes or recycles it. Both factories first try the texture pool, which they may use only while
 * the current context is in the pool's share group; failing that, ShaderManager makes new objects
 * and adopt takes them over. A flag set at creation tells reset whether the texture goes back to
 * the pool or is deleted.
 */
#include "selectivecolor/OwnedTextureBuffer.h"

#include "selectivecolor/CanvasTexturePool.h"
#include "selectivecolor/ShaderManager.h"

#include "platform/foundation/Trace.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLShareGroup.h"
#include "platform/gl/GLTexture.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace {

void deleteOwnedCanvasTexture(unsigned name) {
    glDeleteTextures(1, &name);
}

void deleteOwnedCanvasFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}

} // namespace

// The record is kept as it came; a zero texture name or a missing framebuffer leaves that GlName
// empty, so nothing is deleted for it later.
OwnedTextureBuffer OwnedTextureBuffer::adopt(const TextureBufferInfo& info) {
    OwnedTextureBuffer owned;
    owned.m_info = info;
    const auto context = platform::gl::GLContext::currentContext();
    // Without a GLContext of ours current the names belong to whatever context is current,
    // and are deleted in the one current when the owner goes.
    std::shared_ptr<const platform::gpu::GlNameScope> shared;
    // GL shares textures between the contexts of a share group but not framebuffers, so the two
    // names need different scopes.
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
    auto& pool = CanvasTexturePool::shared();
    const auto context = platform::gl::GLContext::currentContext();
    // A pooled name means something only in the pool's share group; in another group the same
    // number could name a different texture.
    const bool shared = context && context->sharegroup() == pool.sharegroup();
    // The size as ShaderManager truncates it.
    const int width =
        std::isfinite(size.width) && size.width > 0 ? static_cast<int>(std::min(size.width, 1e5)) : 0;
    const int height =
        std::isfinite(size.height) && size.height > 0 ? static_cast<int>(std::min(size.height, 1e5)) : 0;
    // A size of 1024.7 x 768.2 asks for a 1024 x 768 texture. A NaN, infinite or negative side has
    // become 0 and skips the pool.
    platform::gpu::GlName kept =
        shared && width > 0 && height > 0 ? pool.take(width, height) : platform::gpu::GlName{};
    if (!kept) {
        OwnedTextureBuffer made = adopt(ShaderManager::generateTextureBufferInfoWithSize(size));
        // This is how the pool fills: a texture made new here is offered to it when the owner lets
        // go.
        made.m_pooled = shared;
        return made;
    }
    // The kept texture with a framebuffer of this context, cleared as a new one would be.
    platform::foundation::trace::Span span("gl.target.reused");
    // Only the texture is reused. The framebuffer is made anew, since one from another context of
    // the group could not be used here.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, kept.get());
    // Sampling parameters belong to the texture object and outlast its stay in the pool, so they
    // are set again, not relied on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.get(), 0);
    // glClear is limited to the scissor box, so with the test left on, pixels of the previous user
    // could remain outside it. The test stays off after the return.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    OwnedTextureBuffer owned;
    owned.m_info = {kept.get(), framebuffer, width, height};
    owned.m_texture = std::move(kept);
    owned.m_frameBuffer =
        platform::gpu::GlName(framebuffer, deleteOwnedCanvasFramebuffer, context->ownObjectScope());
    owned.m_pooled = true;
    return owned;
}

// The framebuffer goes first, so the texture is no longer attached to it when the pool may hand it
// to another taker. The width and height are read for the pool before the record is cleared.
void OwnedTextureBuffer::reset() {
    m_frameBuffer.reset();
    if (m_pooled && m_texture)
        CanvasTexturePool::shared().put(std::move(m_texture), m_info.width, m_info.height);
    m_texture.reset();
    m_pooled = false;
    m_info = {};
}

OwnedTextureBuffer OwnedTextureBuffer::fromImage(const platform::graphics::ImagePtr& image,
                                                 const platform::graphics::Size& size) {
    auto& pool = CanvasTexturePool::shared();
    const auto context = platform::gl::GLContext::currentContext();
    const bool shared = context && context->sharegroup() == pool.sharegroup();
    // The size as ShaderManager truncates it.
    const int width = std::isfinite(size.width) ? static_cast<int>(size.width) : 0;
    const int height = std::isfinite(size.height) ? static_cast<int>(size.height) : 0;
    // A missing image or an empty size also goes this way: ShaderManager answers with an empty
    // record, and the result owns nothing.
    if (!shared || !image || width <= 0 || height <= 0)
        return adopt(ShaderManager::textureFromUIImage(image, size));
    platform::gpu::GlName kept = pool.take(width, height);
    if (!kept) {
        OwnedTextureBuffer made = adopt(ShaderManager::textureFromUIImage(image, size));
        // A failed upload leaves no texture, so there is nothing to mark for the pool.
        made.m_pooled = static_cast<bool>(made.m_texture);
        return made;
    }
    // A kept texture of the size gets the photo's pixels in place: no new store to allocate
    // and fault in, which is most of an upload's cost on a software driver.
    platform::foundation::trace::Span span("gl.upload.reused");
    glBindTexture(GL_TEXTURE_2D, kept.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!platform::gl::GLTexture::uploadImage(image, width, height,
                                              platform::gl::GLAlphaFormat::Premultiplied,
                                              platform::gl::GLRowOrder::BottomUp, true)) {
        // The texture is still usable after a failed upload, so it returns to the pool while the
        // caller gets an empty owner.
        pool.put(std::move(kept), width, height);
        return {};
    }
    OwnedTextureBuffer owned;
    owned.m_info = {kept.get(), TextureBufferInfo::kNoFrameBuffer, width, height};
    owned.m_texture = std::move(kept);
    owned.m_pooled = true;
    return owned;
}

} // namespace tintora
