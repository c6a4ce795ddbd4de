#pragma once
// Small value types shared by the GL helpers.

#include "platform/gl/GLES.h"

namespace platform::gl {

// How colour relates to alpha in a texture or framebuffer. graphics::Image is always
// premultiplied; GL holds whatever was uploaded or drawn.
enum class GLAlphaFormat {
    Premultiplied,   // colour already multiplied by alpha (the image's own bytes)
    Unpremultiplied, // straight colour: each channel divided by alpha (0 where alpha is 0)
};

// Which image row lands in texture row 0.
enum class GLRowOrder {
    BottomUp, // row 0 is the image's bottom row: GL's convention, texture coordinate (0, 0) = bottom left
    TopDown,  // row 0 is the image's top row
};

struct GLTextureParameters {
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_CLAMP_TO_EDGE;
    GLenum wrapT = GL_CLAMP_TO_EDGE;
    // How texels are stored and handed over: GL_RGBA, or GL_BGRA_EXT (graphics::Image's own
    // byte order, so uploads and read-backs of images need no channel swap).
    GLenum format = GL_RGBA;
    // The texture's sized internal format where it differs from `format` (0: the same).
    GLenum internalFormat = 0;
};

} // namespace platform::gl
