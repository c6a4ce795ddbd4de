#pragma once
// Reading framebuffer pixels back into images. GL's rows start at the bottom; images start
// at the top, so rows are flipped: the result is upright, top-left origin, exactly
// width x height pixels, premultiplied BGRA.

#include "platform/gl/GLTypes.h"
#include "platform/graphics/Image.h"

#include <cstdint>

namespace platform::gl {

class GLReadback {
public:
    // Reads the width x height pixels at the origin of the bound framebuffer. `stored` says
    // whether the framebuffer holds premultiplied colour (the usual case) or straight colour,
    // which is premultiplied on the way. nullptr for a non-positive size or a GL error.
    static graphics::ImagePtr readBoundFramebuffer(int width, int height, double scale = 1.0,
                                                   GLAlphaFormat stored = GLAlphaFormat::Premultiplied);
    // `previous` (a picture of the whole bound framebuffer, as read before) with the pixels of
    // the rectangle x, y, width x height (GL's bottom-left origin, clipped to the picture)
    // read anew: the other pixels are copied, not read. nullptr for no picture or a GL error.
    static graphics::ImagePtr
    readBoundFramebufferChanges(const graphics::ImagePtr& previous, int x, int y, int width, int height,
                                GLAlphaFormat stored = GLAlphaFormat::Premultiplied);
    // The same for `framebuffer`; the previous framebuffer binding is restored afterwards.
    static graphics::ImagePtr readFramebuffer(GLuint framebuffer, int width, int height, double scale = 1.0,
                                              GLAlphaFormat stored = GLAlphaFormat::Premultiplied);
    // The conversion alone: bottom-up RGBA rows (width x 4 bytes each) to an upright image.
    static graphics::ImagePtr imageFromRGBA(const std::uint8_t* rgba, int width, int height,
                                            double scale = 1.0,
                                            GLAlphaFormat stored = GLAlphaFormat::Premultiplied);
};

} // namespace platform::gl
