#pragma once
// Pixel-level helpers on images: turning an image upright, resizing with an area filter,
// cropping, grey copies and access to straight (un-premultiplied) colour. Every helper
// returns a new image; none changes its input. Results of resizing and cropping are upright
// (orientation Up) and keep the input's scale.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::graphics {

class ImageUtils {
public:
    // The image with its orientation applied to the pixels (orientation Up). Returns the
    // same image when it already is upright.
    static ImagePtr drawUpright(const ImagePtr& image);
    // The image redrawn upright at scale 1 with its longer pixel side limited to its longer
    // side in points (a 2x image comes back at its point size). Returns the image itself
    // when it already is upright, at scale 1 and within the limit.
    static ImagePtr uprightAtPointSize(const ImagePtr& image);

    // Scales so the longer displayed side is `longestSide` pixels, keeping the aspect ratio.
    // Never enlarges unless `allowUpscale`; returns the upright image when no scaling is needed.
    static ImagePtr scaleToFit(const ImagePtr& image, int longestSide, bool allowUpscale = false);
    // Resizes to exactly width × height upright pixels. Shrinking averages every source pixel
    // under each target pixel (an area filter); enlarging interpolates bilinearly.
    static ImagePtr resize(const ImagePtr& image, int width, int height);
    // The part of the upright image inside `pixelRect` (clamped to the image); nullptr when
    // nothing is left.
    static ImagePtr crop(const ImagePtr& image, const Rect& pixelRect);
    // Rec. 601 luma (0.299 R + 0.587 G + 0.114 B) in all three channels, alpha kept.
    static ImagePtr greyCopy(const ImagePtr& image);

    static bool isOpaque(const Image& image);
    // Straight-alpha copies of the stored pixels, in BGRA or RGBA byte order.
    static std::vector<std::uint8_t> unpremultipliedBGRA(const Image& image);
    static std::vector<std::uint8_t> unpremultipliedRGBA(const Image& image);
    // An image from straight-alpha RGBA bytes (width·height·4); nullptr on a size mismatch.
    static ImagePtr fromRGBA(int width, int height, const std::vector<std::uint8_t>& rgba,
                             double scale = 1.0);
    // Premultiplies straight BGRA (or RGBA) pixels in place, rounding to nearest.
    static void premultiplyInPlace(std::uint8_t* pixels, std::size_t count);

    // Upper bound on the threads the helpers split their work over (0, the default, means
    // one per core). The work runs on the global dispatch pool.
    static void setMaxThreads(int threads);
    static int maxThreads();
    // Runs `fn(begin, end)` over [0, rows) split into bands on the global pool and the
    // calling thread; returns when every band is done.
    static void parallelRows(int rows, const std::function<void(int, int)>& fn, int minRowsPerBand = 16);
};

} // namespace platform::graphics
