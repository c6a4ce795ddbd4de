#pragma once
// Inverts an image on the GPU in one compute pass: every colour channel becomes 1 minus its
// value and alpha is kept. Colours are inverted unpremultiplied, so translucent pixels stay
// valid premultiplied colours; opaque pixels come out as exactly 255 - v.

#include "platform/graphics/Image.h"

namespace tintora {

class ImageInverter {
public:
    // The inverted image at the same pixel size, scale 1; nothing without a GPU or an image.
    // Blocks until the GPU has finished.
    platform::graphics::ImagePtr invert(const platform::graphics::ImagePtr& image);
};

} // namespace tintora
