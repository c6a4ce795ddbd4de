/*
 * Loads images by name and derives others from them in three ways: by drawing into a new bitmap
 * context, by changing only the orientation, or by working on the pixel bytes. The pixel code
 * relies on four bytes per pixel, premultiplied, with alpha last. Rounding the corners leaves the
 * image alone and sets a mask on the view that shows it.
 */
#include "ui/ImageEffects.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tintora {

using platform::graphics::BezierPath;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::ImageUtils;
using platform::graphics::Rect;
using platform::graphics::Size;

ImageEffects::ImagePtr ImageEffects::vrn_imageWithName(const std::string& name,
                                                       const platform::foundation::Bundle& bundle) {
    return platform::ui::NamedImages::imageNamed(name, bundle);
}

ImageEffects::ImagePtr ImageEffects::imageWithName(const std::string& name,
                                                   const platform::foundation::Bundle& bundle, double scale) {
    return platform::ui::NamedImages::imageNamed(name, bundle, scale);
}

void ImageEffects::clearImageCache() {
    platform::ui::NamedImages::clearCache();
}

ImageEffects::ImagePtr ImageEffects::vrn_resizeImageWithSize(const ImagePtr& image, Size size) {
    return resized(image, size, platform::ui::Screen::main().scale());
}

// The size is in points and the scale sets how many pixels each point gets. The result is nullptr
// for a null image and also when no context can be made.
ImageEffects::ImagePtr ImageEffects::resized(const ImagePtr& image, Size size, double scale) {
    if (!image) return nullptr;
    auto ctx = DrawingContext::createImageContext(size, false, scale);
    if (!ctx) return nullptr;
    ctx->drawImage(image, Rect(0, 0, size.width, size.height));
    return ctx->makeImage();
}

ImageEffects::ImagePtr ImageEffects::vrn_scaleAndRotate(const ImagePtr& image) {
    return ImageUtils::uprightAtPointSize(image);
}

// Stops at the first pixel that is both opaque enough and bright enough, and answers true only
// after a full scan finds none. A null image, an empty one and a fully transparent one therefore
// all count as black.
bool ImageEffects::vrn_isBlackImage(const ImagePtr& image) {
    if (!image) return true;
    const std::uint8_t* p = image->data();
    // Rows are read as one unbroken run, which holds only while the bitmap has no padding at the
    // row ends.
    std::size_t n = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight();
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        // Premultiplied channels, as the bitmap holds them.
        double b = p[0] / 255.0, g = p[1] / 255.0, r = p[2] / 255.0, a = p[3] / 255.0;
        // An opaque grey of 127 gives 0.498 per channel and a sum of 1.494, so it still counts as
        // black; 128 gives 0.502 and does not. An alpha byte of 191 is just too low for a pixel to
        // count at all, 192 is enough.
        if (a > 0.75 && (r > 0.5 || g > 0.5 || b > 0.5 || r + g + b >= 1.5)) {
            platform::foundation::log::debug(
                platform::foundation::log::format("R:%f G:%f B:%f alpha:%f", r, g, b, a));
            return false;
        }
    }
    return true;
}

namespace {
// Uses the orientation's number as an index into the table. A value outside 0 to 7 comes back
// unchanged, which keeps the lookup inside the array.
ImageEffects::Orientation mapped(ImageEffects::Orientation o, const std::array<int, 8>& map) {
    int i = static_cast<int>(o);
    if (i < 0 || i > 7) return o;
    return static_cast<ImageEffects::Orientation>(map[static_cast<std::size_t>(i)]);
}
} // namespace

ImageEffects::Orientation ImageEffects::flippedTopToBottom(Orientation o) {
    // The entries pair up, so flipping twice restores the start: 0 becomes 5 and 5 becomes 0. A
    // change to one entry needs the matching change in its partner.
    return mapped(o, {5, 4, 6, 7, 1, 0, 2, 3});
}
ImageEffects::Orientation ImageEffects::flippedLeftToRight(Orientation o) {
    // Pairs up in the same way: 2 becomes 7 and 7 becomes 2.
    return mapped(o, {4, 5, 7, 6, 0, 1, 3, 2});
}
ImageEffects::Orientation ImageEffects::rotatedClockWise(Orientation o) {
    // Four turns lead back to the start: 0, 3, 1, 2, 0 in one cycle and 4, 7, 5, 6, 4 in the
    // other. The two groups never mix.
    return mapped(o, {3, 2, 0, 1, 7, 6, 4, 5});
}

ImageEffects::ImagePtr ImageEffects::vrn_flipImageTopToBottomOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(flippedTopToBottom(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::vrn_flipImageLeftToRightOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(flippedLeftToRight(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::vrn_rotateImageClockWiseOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(rotatedClockWise(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::rotated(const ImagePtr& image, double degrees, bool keepSize) {
    if (!image) return nullptr;
    double radians = degrees * M_PI / 180.0;
    Size size = image->size();
    Size canvas = size;
    if (!keepSize) {
        // Bounding box of the turned rectangle; absolute values make it hold for any angle. For
        // 100 by 50 at 45 degrees each side is 150 * 0.7071 = 106.07, rounded down to 106.
        double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        // A tiny tolerance keeps exact quarter turns from losing a point to rounding.
        canvas = Size{std::floor(size.width * c + size.height * s + 1e-9),
                      std::floor(size.width * s + size.height * c + 1e-9)};
    } else {
        canvas = Size{std::floor(size.width), std::floor(size.height)};
    }
    auto ctx = DrawingContext::createImageContext(canvas, false, image->scale());
    if (!ctx) return nullptr;
    ctx->setFillColor(platform::graphics::Color::black());
    ctx->fillRect(Rect(0, 0, canvas.width, canvas.height));
    // Moves the origin to the middle of the canvas before turning, so the image, drawn centred on
    // the origin, turns about its own centre. When the size is kept, whatever turns past the edges
    // is cut off.
    ctx->translate(canvas.width / 2, canvas.height / 2);
    ctx->rotate(radians);
    ctx->drawImage(image, Rect(-size.width / 2, -size.height / 2, size.width, size.height));
    return ctx->makeImage();
}

ImageEffects::ImagePtr ImageEffects::noirImage(const ImagePtr& image) {
    auto grey = ImageUtils::greyCopy(image);
    if (!grey) return nullptr;
    // A gentle S-curve around mid-grey gives the deeper look of a noir print.
    std::vector<std::uint8_t> px = grey->pixels();
    std::array<std::uint8_t, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        double x = v / 255.0;
        // Pushes values away from the middle while 0 and 255 stay put: 64 becomes 56 and 191
        // becomes 199.
        double y = x + 0.25 * (x - 0.5) * (1 - std::abs(2 * x - 1));
        curve[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(y * 255), 0L, 255L));
    }
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Premultiplied: curve the straight value, then premultiply again.
        int a = px[i + 3];
        // Skipped because the next step divides by alpha.
        if (a == 0) continue;
        // Only the first channel is read, as the copy is grey. With alpha 128, a stored 32 is 63
        // straight, the curve makes that 55, and 27 is stored. The cap keeps the table index valid
        // if a channel exceeds its alpha.
        int straight = std::min(255, px[i] * 255 / a);
        int out = curve[static_cast<std::size_t>(straight)] * a / 255;
        px[i] = px[i + 1] = px[i + 2] = static_cast<std::uint8_t>(out);
    }
    return Image::create(grey->pixelWidth(), grey->pixelHeight(), std::move(px), image->scale(),
                         image->orientation());
}

void ImageEffects::roundImageCorners(platform::ui::ImageView& view, double radius) {
    auto image = view.image();
    if (!image) return;
    Rect b = view.bounds();
    Size is = image->size();
    // Rules out the zero divisors in the ratios below; an existing mask is then left as it was.
    if (b.height() <= 0 || is.height <= 0 || is.width <= 0) return;
    Rect frame;
    // Finds the rectangle the picture fills when fitted whole and centred, so the rounding follows
    // the picture and not the view. A square image in a 200 by 100 view gets a 100 by 100 frame at
    // x = 50. The mask is computed once, so new bounds or another image need a new call.
    if (b.width() / b.height() > is.width / is.height) {
        double w = b.height() * is.width / is.height;
        frame = Rect((b.width() - w) / 2, 0, w, b.height());
    } else {
        double h = b.width() * is.height / is.width;
        frame = Rect(0, (b.height() - h) / 2, b.width(), h);
    }
    view.maskPath = BezierPath::roundedRect(frame, radius);
}

} // namespace tintora
