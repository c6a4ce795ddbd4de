/*
 * Keeps released texture storage in a deque under a byte bound: put adds at the back and evicts
 * from the front, while take searches from the back.
 */
#include "platform/gpu/TexturePool.h"

namespace platform::gpu {

std::size_t TexturePool::Storage::bytes() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           static_cast<std::size_t>(bytesPerPixel(format));
}

bool TexturePool::keeps(PixelFormat format) {
    return format == PixelFormat::BGRA8Unorm || format == PixelFormat::RGBA8Unorm;
}

std::optional<TexturePool::Storage> TexturePool::take(int width, int height, PixelFormat format,
                                                      bool bgraStorage) {
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->width != width || it->height != height || it->format != format ||
            it->bgraStorage != bgraStorage)
            continue;
        Storage found = std::move(*it);
        // A reverse iterator's base() is one past the element it refers to, so it is stepped once
        // to land on that element.
        m_kept.erase(std::next(it).base());
        m_bytes -= found.bytes();
        ++m_reuses;
        return found;
    }
    return std::nullopt;
}

std::size_t TexturePool::countOf(int width, int height, PixelFormat format, bool bgraStorage) const {
    std::size_t n = 0;
    for (const auto& kept : m_kept)
        n += kept.width == width && kept.height == height && kept.format == format &&
             kept.bgraStorage == bgraStorage;
    return n;
}

void TexturePool::put(Storage storage) {
    // Refused storage is destroyed with the parameter, so the caller needs the GL context current.
    if (!storage.texture || !keeps(storage.format) || storage.bytes() > m_maxBytes) return;
    m_bytes += storage.bytes();
    m_kept.push_back(std::move(storage));
    // With the default bound of 160 MiB, a third storage of 64 MiB brings the total to 192 and the
    // oldest goes, leaving 128.
    while (m_bytes > m_maxBytes) {
        m_bytes -= m_kept.front().bytes();
        m_kept.pop_front();
    }
}

void TexturePool::purge() {
    m_kept.clear();
    m_bytes = 0;
}

} // namespace platform::gpu
