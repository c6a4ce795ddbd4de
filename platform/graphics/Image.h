#pragma once
// An immutable image: pixel width and height, a scale (points = pixels / scale), an
// orientation (one of the eight EXIF orientations) and premultiplied BGRA8 pixels, which
// is Cairo's ARGB32 on little-endian machines. Rows are tightly packed (stride = 4·width).
// Images are shared by `ImagePtr`; "changing" one makes a new image.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::graphics {

// The platform's image orientations. `exifValue` maps them to EXIF's 1–8.
enum class Orientation {
    Up,            // EXIF 1
    Down,          // EXIF 3
    Left,          // EXIF 8: rotated 90° counter-clockwise for display
    Right,         // EXIF 6: rotated 90° clockwise for display
    UpMirrored,    // EXIF 2
    DownMirrored,  // EXIF 4
    LeftMirrored,  // EXIF 5
    RightMirrored, // EXIF 7
};
int exifValue(Orientation o);
Orientation orientationFromExif(int exif); // unknown values give Up

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
public:
    // `pixels` holds width·height·4 bytes of premultiplied BGRA; nullptr when the size does not match
    // or a side is not positive.
    static ImagePtr create(int width, int height, std::vector<std::uint8_t> pixels, double scale = 1.0,
                           Orientation orientation = Orientation::Up);
    // A buffer for width·height pixels that is not cleared first: for decoders and resamplers
    // that write every byte and then hand it to `adopt`. nullptr for a non-positive side.
    static std::unique_ptr<std::uint8_t[]> allocatePixels(int width, int height);
    // Takes over a filled buffer from allocatePixels (no copy).
    static ImagePtr adopt(int width, int height, std::unique_ptr<std::uint8_t[]> pixels, double scale = 1.0,
                          Orientation orientation = Orientation::Up);
    // A fully transparent image of the given pixel size.
    static ImagePtr blank(int width, int height, double scale = 1.0);
    // The same pixels with another scale or orientation (no copy).
    ImagePtr withScale(double scale) const;
    ImagePtr withOrientation(Orientation orientation) const;

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    int stride() const { return m_width * 4; }
    double scale() const { return m_scale; }
    Orientation orientation() const { return m_orientation; }
    const std::uint8_t* data() const { return m_data.get(); }
    // The pixels as a vector. Images made by `adopt` build this copy on first use.
    const std::vector<std::uint8_t>& pixels() const;
    std::size_t byteCount() const { return static_cast<std::size_t>(m_width) * m_height * 4; }

    // Size in points as displayed: pixel size / scale, with width and height swapped for the
    // four orientations that turn the image on its side.
    Size size() const;
    bool isSideways() const;
    // Pixel size as displayed: the stored size, with width and height swapped when sideways.
    int uprightPixelWidth() const { return isSideways() ? m_height : m_width; }
    int uprightPixelHeight() const { return isSideways() ? m_width : m_height; }
    // Maps stored pixel coordinates to upright (displayed) pixel coordinates: the upright
    // image is pixelWidth × pixelHeight, or the two swapped when sideways.
    AffineTransform uprightTransform() const;

    // Premultiplied BGRA of one stored pixel; the coordinates must be in range.
    const std::uint8_t* pixelAt(int x, int y) const {
        return data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    }

    Image(int w, int h, std::shared_ptr<const std::vector<std::uint8_t>> px, double scale, Orientation o)
        : m_width(w), m_height(h), m_scale(scale), m_orientation(o), m_data(px, px->data()),
          m_pixels(std::move(px)) {}
    Image(int w, int h, std::shared_ptr<const std::uint8_t> data,
          std::shared_ptr<const std::vector<std::uint8_t>> px, double scale, Orientation o)
        : m_width(w), m_height(h), m_scale(scale), m_orientation(o), m_data(std::move(data)),
          m_pixels(std::move(px)) {}

private:
    int m_width;
    int m_height;
    double m_scale;
    Orientation m_orientation;
    std::shared_ptr<const std::uint8_t> m_data;                        // the pixels, whoever owns them
    mutable std::shared_ptr<const std::vector<std::uint8_t>> m_pixels; // set when made from a vector
};

} // namespace platform::graphics
