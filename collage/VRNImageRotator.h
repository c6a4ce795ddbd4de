#pragma once
// Remaps the orientation flag of a photo for the collage editor's Rotate, Mirror and Flip
// buttons. The pixels are never touched: each operation returns a new image over the same
// pixel data and scale with only the orientation changed, so repeated presses cost nothing
// and four rotations (or two mirrors, or two flips) give back the starting orientation.

#include "platform/graphics/Image.h"

namespace tintora {

class VRNImageRotator {
public:
    using Orientation = platform::graphics::Orientation;

    // The orientation tables (values outside the eight orientations pass unchanged).
    static Orientation rotatedAntiClockwise(Orientation o);
    static Orientation mirroredLeftToRight(Orientation o);
    static Orientation flippedTopToBottom(Orientation o);

    platform::graphics::ImagePtr
    rotateImageAntiClockWiseOfImage(const platform::graphics::ImagePtr& image) const;
    platform::graphics::ImagePtr flipImageLeftToRightOfImage(const platform::graphics::ImagePtr& image) const;
    platform::graphics::ImagePtr flipImageTopToBottomOfImage(const platform::graphics::ImagePtr& image) const;
};

} // namespace tintora
