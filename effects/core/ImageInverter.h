#pragma once
// Inverts an image: every colour channel becomes 1 minus its value and alpha is kept. Colours
// are inverted unpremultiplied, so translucent pixels stay valid premultiplied colours
// (a - v); opaque pixels come out as exactly 255 - v.

#include "platform/graphics/Image.h"

namespace tintora {

class ImageInverter {
public:
    // The inverted image at the same pixel size, scale 1; nothing without an image. One pass
    // over the pixels on the calling thread: a mask is inverted at the speed its bytes can be
    // read and written (a trip through the GPU cost an upload, a dispatch and a read-back,
    // tens of milliseconds on a software driver).
    platform::graphics::ImagePtr invert(const platform::graphics::ImagePtr& image);

    // The same inversion as a compute dispatch, blocking until the GPU has finished; nothing
    // without a GPU. What wants a kernel dispatched (to replace the textures the driver keeps
    // bound from the last one) uses this.
    platform::graphics::ImagePtr invertOnGpu(const platform::graphics::ImagePtr& image);
};

} // namespace tintora
