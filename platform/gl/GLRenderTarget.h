#pragma once
// Render to texture: an RGBA8 texture with a framebuffer whose colour attachment 0 it is.
// Both are owned. The framebuffer object belongs to the context that made it (framebuffers
// are not shared) and is deleted there, whatever context is current then; the texture can be
// sampled in every context of the share group and is deleted in the group.

#include "platform/gl/GLTexture.h"
#include "platform/gpu/GlName.h"

namespace platform::gl {

class GLRenderTarget {
public:
    GLRenderTarget() = default;

    // Makes the texture (content undefined until cleared or drawn) and the framebuffer, and
    // leaves the framebuffer bound. An incomplete framebuffer is logged and the target is
    // returned all the same (see `status()`). Invalid for an unusable size or no current
    // GLContext.
    static GLRenderTarget create(int width, int height, const GLTextureParameters& parameters = {});

    bool isValid() const { return m_texture.isValid() && static_cast<bool>(m_framebuffer); }
    GLuint framebuffer() const { return m_framebuffer.get(); }
    GLuint texture() const { return m_texture.name(); }
    const GLTexture& glTexture() const { return m_texture; }
    int width() const { return m_texture.width(); }
    int height() const { return m_texture.height(); }
    GLenum status() const { return m_status; }
    bool isComplete() const { return m_status == GL_FRAMEBUFFER_COMPLETE; }

    // Binds the framebuffer and sets the viewport to the whole texture.
    void bind() const;
    // The texture's content, upright (see GLReadback); the framebuffer binding is restored.
    graphics::ImagePtr readImage(double scale = 1.0,
                                 GLAlphaFormat stored = GLAlphaFormat::Premultiplied) const;

    struct Names {
        GLuint texture = 0;
        GLuint framebuffer = 0;
    };
    // Gives both names up: the caller deletes them from now on.
    Names release();

private:
    GLTexture m_texture;
    gpu::GlName m_framebuffer;
    GLenum m_status = 0;
};

} // namespace platform::gl
