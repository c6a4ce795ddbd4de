#include "platform/photos/PhotoDecodeCache.h"

#include "platform/graphics/ImageFile.h"
#include "platform/graphics/ImageThumbnailDecoder.h"

#include <algorithm>
#include <new>

namespace platform::photos {

namespace fs = std::filesystem;

PhotoDecodeCache& PhotoDecodeCache::shared() {
    static PhotoDecodeCache cache;
    return cache;
}

graphics::DecodeResult PhotoDecodeCache::decode(const fs::path& file, int minWidth, int minHeight) {
    graphics::ImageFile::OpenFailure failure;
    auto opened = graphics::ImageFile::open(file.string(), &failure);
    if (!opened) return {nullptr, file.string() + ": " + failure.reason};
    return decode(*opened, minWidth, minHeight);
}

graphics::DecodeResult PhotoDecodeCache::decode(const graphics::ImageFile& file, int minWidth,
                                                int minHeight) {
    const auto decodeNow = [&]() -> graphics::DecodeResult {
        // A picture too large for the memory left is a photo that cannot be read, told as
        // one; the failure never escapes to the thread (or to those waiting for this decode).
        try {
            return minWidth > 0 || minHeight > 0
                       ? graphics::ImageThumbnailDecoder::decodeFile(file, minWidth, minHeight)
                       : graphics::ImageCodec::decodeFile(file);
        } catch (const std::bad_alloc&) {
            return {nullptr, file.path() + ": not enough memory to decode it"};
        }
    };
    // The file as it was opened: the same file while its modification time and size are.
    const Key key{file.path(), file.modificationNanos(), file.size(), std::max(0, minWidth),
                  std::max(0, minHeight)};
    std::promise<graphics::DecodeResult> promise;
    std::shared_future<graphics::DecodeResult> made;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            m_uses.splice(m_uses.begin(), m_uses, it->second.use);
            made = it->second.result;
        } else {
            m_uses.push_front(key);
            m_entries.emplace(key, Entry{promise.get_future().share(), 0, m_uses.begin()});
            ++m_decodes;
        }
    }
    // Kept, or under way on another thread: waited for outside the lock.
    if (made.valid()) return made.get();
    auto result = decodeNow();
    promise.set_value(result);
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return result; // cleared meanwhile
    if (!result) {
        // Not kept: a later request tries again.
        m_uses.erase(it->second.use);
        m_entries.erase(it);
        return result;
    }
    it->second.bytes = result.image->byteCount();
    m_bytes += it->second.bytes;
    trimLocked();
    return result;
}

void PhotoDecodeCache::trimLocked() {
    auto victim = m_uses.end();
    while (m_bytes > m_limit && victim != m_uses.begin()) {
        --victim;
        auto it = m_entries.find(*victim);
        // Decodes under way are not counted yet and stay.
        if (it == m_entries.end() || it->second.bytes == 0) continue;
        m_bytes -= it->second.bytes;
        victim = m_uses.erase(victim);
        m_entries.erase(it);
    }
}

void PhotoDecodeCache::setLimitBytes(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_limit = bytes;
    trimLocked();
}

std::size_t PhotoDecodeCache::cachedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::uint64_t PhotoDecodeCache::decodeCount() const {
    std::lock_guard lock(m_mutex);
    return m_decodes;
}

void PhotoDecodeCache::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_uses.clear();
    m_bytes = 0;
}

} // namespace platform::photos
