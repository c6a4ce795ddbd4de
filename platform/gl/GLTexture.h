#pragma once
// A 2D RGBA8 texture, owned (deleted in its share group when destroyed; see gpu::GlName).
// Uploads take a graphics::Image, drawn upright (its orientation applied) and stretched to
// the requested size, and hand GL either the image's premultiplied bytes as stored or
// straight (un-premultiplied) colour. By default row 0 is the image's bottom row, so
// texture coordinate (0, 0) is the image's bottom-left corner, as GL expects.
//
// Made and used with a GLContext current; the helpers leave the texture bound to
// GL_TEXTURE_2D on the active unit.

#include "platform/gl/GLTypes.h"
#include "platform/gpu/GlName.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace platform::gl {

class GLTexture {
public:
    GLTexture() = default;

    // `width` and `height` 0 take the image's upright pixel size. Invalid (nothing made,
    // the reason logged) for a null image, a non-positive or too large size, or no current
    // GLContext.
    static GLTexture fromImage(const graphics::ImagePtr& image, int width = 0, int height = 0,
                               GLAlphaFormat alpha = GLAlphaFormat::Premultiplied,
                               GLRowOrder rows = GLRowOrder::BottomUp,
                               const GLTextureParameters& parameters = {});
    // A texture of that size with undefined content (clear or draw it before reading).
    static GLTexture create(int width, int height, const GLTextureParameters& parameters = {});
    // A texture of tightly packed `pixels` (nullptr: content undefined) in
    // `parameters.format`, each channel of `type` (GL_UNSIGNED_BYTE, or GL_UNSIGNED_SHORT
    // with internal format GL_RGBA16_EXT, say), row 0 first.
    static GLTexture fromPixels(int width, int height, const void* pixels, GLenum type,
                                const GLTextureParameters& parameters = {});

    // The RGBA bytes an upload hands GL (width x height x 4, tightly packed); empty for a
    // null image or a non-positive size.
    static std::vector<std::uint8_t> rgbaPixels(const graphics::ImagePtr& image, int width, int height,
                                                GLAlphaFormat alpha, GLRowOrder rows);
    // Gives the texture bound to GL_TEXTURE_2D on the active unit the bytes `rgbaPixels`
    // would give, as level 0 of internal format GL_RGBA, converted and handed over a band of
    // rows at a time, so no picture-sized copy is made. False (nothing uploaded) where
    // `rgbaPixels` would give nothing.
    // With `existingStorage`, the bound texture already has level 0 of exactly that size and
    // format (a texture kept for reuse): only its pixels are replaced (glTexSubImage2D), so
    // the driver neither frees nor allocates nor clears a picture-sized store.
    static bool uploadImage(const graphics::ImagePtr& image, int width, int height, GLAlphaFormat alpha,
                            GLRowOrder rows, bool existingStorage = false);
    // Binds `texture` to GL_TEXTURE_2D on the active unit and sets its filters and wrapping.
    static void setParameters(GLuint texture, const GLTextureParameters& parameters);

    bool isValid() const { return static_cast<bool>(m_name); }
    GLuint name() const { return m_name.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Binds the texture to GL_TEXTURE_2D on texture unit `unit`, which stays active.
    void bindToUnit(int unit) const;
    // Gives the name up: the caller deletes it with glDeleteTextures.
    GLuint release() { return m_name.release(); }

private:
    GLTexture(gpu::GlName name, int width, int height)
        : m_name(std::move(name)), m_width(width), m_height(height) {}
    static GLTexture make(int width, int height, const void* pixels, GLenum type,
                          const GLTextureParameters& parameters);
    // A new name with its parameters set and no storage yet; empty when the size cannot be made.
    static GLTexture named(int width, int height, const GLTextureParameters& parameters);
    gpu::GlName m_name;
    int m_width = 0;
    int m_height = 0;
};

} // namespace platform::gl
