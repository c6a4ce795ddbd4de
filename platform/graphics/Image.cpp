#include "platform/graphics/Image.h"

#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

namespace platform::graphics {

namespace {
// Decoded pictures and their scratch buffers (a few hundred KB each for a screen of
// thumbnails) are freed and allocated again by the hundred. glibc starts by serving every
// block above 128 KB with a fresh mapping and handing a heap's free top back to the kernel
// above 256 KB, so each such buffer is faulted in page by page and unmapped again: that
// costs more than decoding a thumbnail. Freeing one mapped block moves both limits up to
// its size (and twice that for the trim), the tuning the allocator would reach by itself
// after the app's first large free; it stays dynamic, so larger frees still raise them.
struct ImageHeapWarmUp {
    static constexpr std::size_t kBlockBytes = 4u << 20;
    ImageHeapWarmUp() {
        void* volatile block = std::malloc(kBlockBytes);
        std::free(block);
    }
};
const ImageHeapWarmUp g_imageHeapWarmUp;
} // namespace

int exifValue(Orientation o) {
    switch (o) {
    case Orientation::Up:
        return 1;
    case Orientation::UpMirrored:
        return 2;
    case Orientation::Down:
        return 3;
    case Orientation::DownMirrored:
        return 4;
    case Orientation::LeftMirrored:
        return 5;
    case Orientation::Right:
        return 6;
    case Orientation::RightMirrored:
        return 7;
    case Orientation::Left:
        return 8;
    }
    return 1;
}

Orientation orientationFromExif(int exif) {
    switch (exif) {
    case 2:
        return Orientation::UpMirrored;
    case 3:
        return Orientation::Down;
    case 4:
        return Orientation::DownMirrored;
    case 5:
        return Orientation::LeftMirrored;
    case 6:
        return Orientation::Right;
    case 7:
        return Orientation::RightMirrored;
    case 8:
        return Orientation::Left;
    default:
        return Orientation::Up;
    }
}

ImagePtr Image::create(int width, int height, std::vector<std::uint8_t> pixels, double scale,
                       Orientation orientation) {
    if (width <= 0 || height <= 0) return nullptr;
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return nullptr;
    if (!(scale > 0)) scale = 1.0;
    return std::make_shared<const Image>(width, height,
                                         std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)),
                                         scale, orientation);
}

namespace {
// A photo's pixels fill tens of megabytes, and every 4 KB page of a fresh buffer costs a fault
// when it is first written: a 12 MP decode spent most of its time there. Buffers this large ask
// the kernel for 2 MB pages over the aligned part of their range (where it offers them only on
// request); the memory and its release are unchanged.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugePageFrom = std::size_t(4) << 20;

void adviseHugePages(std::uint8_t* pixels, std::size_t bytes) {
    if (bytes < kHugePageFrom) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(pixels) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(pixels) + bytes) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
} // namespace

std::unique_ptr<std::uint8_t[]> Image::allocatePixels(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[bytes]);
    adviseHugePages(pixels.get(), bytes);
    return pixels;
}

ImagePtr Image::adopt(int width, int height, std::unique_ptr<std::uint8_t[]> pixels, double scale,
                      Orientation orientation) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    if (!(scale > 0)) scale = 1.0;
    std::shared_ptr<const std::uint8_t> data(pixels.release(), std::default_delete<std::uint8_t[]>());
    return std::make_shared<const Image>(width, height, std::move(data), nullptr, scale, orientation);
}

namespace {
// Guards the lazily made vector of adopted images (the only state an image changes).
std::mutex g_pixelsMutex;
} // namespace

const std::vector<std::uint8_t>& Image::pixels() const {
    std::lock_guard lock(g_pixelsMutex);
    if (!m_pixels) m_pixels = std::make_shared<const std::vector<std::uint8_t>>(data(), data() + byteCount());
    return *m_pixels;
}

ImagePtr Image::blank(int width, int height, double scale) {
    if (width <= 0 || height <= 0) return nullptr;
    return create(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0),
                  scale);
}

ImagePtr Image::withScale(double scale) const {
    std::lock_guard lock(g_pixelsMutex);
    return std::make_shared<const Image>(m_width, m_height, m_data, m_pixels, scale > 0 ? scale : 1.0,
                                         m_orientation);
}

ImagePtr Image::withOrientation(Orientation orientation) const {
    std::lock_guard lock(g_pixelsMutex);
    return std::make_shared<const Image>(m_width, m_height, m_data, m_pixels, m_scale, orientation);
}

bool Image::isSideways() const {
    switch (m_orientation) {
    case Orientation::Left:
    case Orientation::Right:
    case Orientation::LeftMirrored:
    case Orientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

Size Image::size() const {
    double w = m_width / m_scale, h = m_height / m_scale;
    return isSideways() ? Size{h, w} : Size{w, h};
}

AffineTransform Image::uprightTransform() const {
    const double w = m_width, h = m_height;
    switch (m_orientation) {
    case Orientation::Up:
        return {};
    case Orientation::UpMirrored:
        return {-1, 0, 0, 1, w, 0};
    case Orientation::Down:
        return {-1, 0, 0, -1, w, h};
    case Orientation::DownMirrored:
        return {1, 0, 0, -1, 0, h};
    // Sideways: stored rows become displayed columns (u, v stored; x, y upright).
    case Orientation::LeftMirrored:
        return {0, 1, 1, 0, 0, 0}; // x = v, y = u
    case Orientation::Right:
        return {0, 1, -1, 0, h, 0}; // x = h - v, y = u
    case Orientation::RightMirrored:
        return {0, -1, -1, 0, h, w}; // x = h - v, y = w - u
    case Orientation::Left:
        return {0, -1, 1, 0, 0, w}; // x = v, y = w - u
    }
    return {};
}

} // namespace platform::graphics
