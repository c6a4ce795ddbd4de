#pragma once
// Image helpers: resizing, an upright copy, a black test, orientation flips and turns,
// rotation onto a canvas, a grey "noir" copy, and rounding the picture of an image view.

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <string>

namespace tintora {

class ImageEffects {
public:
    ImageEffects() = delete;
    using ImagePtr = platform::graphics::ImagePtr;
    using Orientation = platform::graphics::Orientation;

    // The named image from the bundle at the screen's scale, through the app's one by-name
    // loader (platform::ui::NamedImages: SVG at the screen's scale, the nearest bitmap, a
    // missing name logged once and kept in platform::ui::ImageNameRegistry).
    static ImagePtr vrn_imageWithName(const std::string& name, const platform::foundation::Bundle& bundle);
    // The same at an explicit scale (renderers and tools that draw for another screen).
    static ImagePtr imageWithName(const std::string& name, const platform::foundation::Bundle& bundle,
                                  double scale);
    // Drops the cached images (a cold start in benchmarks; memory warnings).
    static void clearImageCache();
    // The image stretched into `size` points at the device scale.
    static ImagePtr vrn_resizeImageWithSize(const ImagePtr& image, platform::graphics::Size size);
    // An upright copy at scale 1, no larger than the image's longer side in points.
    static ImagePtr vrn_scaleAndRotate(const ImagePtr& image);
    static bool vrn_isBlackImage(const ImagePtr& image);
    static ImagePtr vrn_flipImageTopToBottomOfImage(const ImagePtr& image);
    static ImagePtr vrn_flipImageLeftToRightOfImage(const ImagePtr& image);
    static ImagePtr vrn_rotateImageClockWiseOfImage(const ImagePtr& image);
    // The orientation maps behind the three operations above (platform order 0-7).
    static Orientation flippedTopToBottom(Orientation o);
    static Orientation flippedLeftToRight(Orientation o);
    static Orientation rotatedClockWise(Orientation o);

    static ImagePtr resized(const ImagePtr& image, platform::graphics::Size size, double scale);
    // Turned by `degrees` on a black canvas: the image's size when `keepSize`, else the
    // size of the turned rectangle (sides rounded down).
    static ImagePtr rotated(const ImagePtr& image, double degrees, bool keepSize);
    // A grey, slightly contrasted copy with the image's scale and orientation.
    static ImagePtr noirImage(const ImagePtr& image);
    static void roundImageCorners(platform::ui::ImageView& view, double radius);
};

} // namespace tintora
