#include "platform/graphics/Image.h"

namespace platform::graphics {

int exifValue(Orientation o) {
    switch (o) {
    case Orientation::Up: return 1;
    case Orientation::UpMirrored: return 2;
    case Orientation::Down: return 3;
    case Orientation::DownMirrored: return 4;
    case Orientation::LeftMirrored: return 5;
    case Orientation::Right: return 6;
    case Orientation::RightMirrored: return 7;
    case Orientation::Left: return 8;
    }
    return 1;
}

Orientation orientationFromExif(int exif) {
    switch (exif) {
    case 2: return Orientation::UpMirrored;
    case 3: return Orientation::Down;
    case 4: return Orientation::DownMirrored;
    case 5: return Orientation::LeftMirrored;
    case 6: return Orientation::Right;
    case 7: return Orientation::RightMirrored;
    case 8: return Orientation::Left;
    default: return Orientation::Up;
    }
}

ImagePtr Image::create(int width, int height, std::vector<std::uint8_t> pixels, double scale,
                       Orientation orientation) {
    if (width <= 0 || height <= 0) return nullptr;
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return nullptr;
    if (!(scale > 0)) scale = 1.0;
    return std::make_shared<const Image>(width, height,
                                         std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)),
                                         scale, orientation);
}

ImagePtr Image::blank(int width, int height, double scale) {
    if (width <= 0 || height <= 0) return nullptr;
    return create(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0), scale);
}

ImagePtr Image::withScale(double scale) const {
    return std::make_shared<const Image>(m_width, m_height, m_pixels, scale > 0 ? scale : 1.0, m_orientation);
}

ImagePtr Image::withOrientation(Orientation orientation) const {
    return std::make_shared<const Image>(m_width, m_height, m_pixels, m_scale, orientation);
}

bool Image::isSideways() const {
    switch (m_orientation) {
    case Orientation::Left:
    case Orientation::Right:
    case Orientation::LeftMirrored:
    case Orientation::RightMirrored: return true;
    default: return false;
    }
}

Size Image::size() const {
    double w = m_width / m_scale, h = m_height / m_scale;
    return isSideways() ? Size{h, w} : Size{w, h};
}

} // namespace platform::graphics
