#pragma once
// What the filter engine's files share and nobody else uses.

#include "platform/gl/GLTexture.h"
#include "platform/graphics/Image.h"

namespace platform::gl::filterdetail {

// The texture parameters of a frame with 16 bits a channel.
inline GLTextureParameters sixteenBitParameters() {
    GLTextureParameters parameters;
    parameters.format = GL_RGBA;
    parameters.internalFormat = GL_RGBA16_EXT;
    return parameters;
}

// Whether every pixel of `image` is opaque, the rows scanned on all threads (a full-size
// photo is tens of megabytes).
bool imageIsOpaque(const graphics::Image& image);

} // namespace platform::gl::filterdetail
