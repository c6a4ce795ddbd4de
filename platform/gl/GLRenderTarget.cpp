/*
 * Pairs a texture with a framebuffer that draws into it, each held by an owner with its own
 * deletion scope. The texture supplies the size for the viewport and for reading back, which is
 * left to GLReadback.
 */
#include "platform/gl/GLRenderTarget.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLReadback.h"

namespace platform::gl {

namespace {
void deleteFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}
} // namespace

GLRenderTarget GLRenderTarget::create(int width, int height, const GLTextureParameters& parameters) {
    GLRenderTarget target;
    target.m_texture = GLTexture::create(width, height, parameters);
    // Making the texture fails when no context is current, so past this check the current context
    // can be used without another test.
    if (!target.m_texture.isValid()) return {};
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    target.m_framebuffer =
        gpu::GlName(framebuffer, deleteFramebuffer, GLContext::currentContext()->ownObjectScope());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_texture.name(), 0);
    target.m_status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (target.m_status != GL_FRAMEBUFFER_COMPLETE)
        foundation::log::logf(foundation::log::Level::Error, "Framebuffer status: %x", target.m_status);
    return target;
}

void GLRenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    // The viewport belongs to the context, not the framebuffer, so binding alone would keep the
    // last target's size.
    glViewport(0, 0, width(), height());
}

graphics::ImagePtr GLRenderTarget::readImage(double scale, GLAlphaFormat stored) const {
    if (!isValid()) return nullptr;
    return GLReadback::readFramebuffer(framebuffer(), width(), height(), scale, stored);
}

GLRenderTarget::Names GLRenderTarget::release() {
    Names names;
    names.texture = m_texture.release();
    names.framebuffer = m_framebuffer.release();
    // Cleared with the names, so that a released target no longer reports itself complete.
    m_status = 0;
    return names;
}

} // namespace platform::gl
