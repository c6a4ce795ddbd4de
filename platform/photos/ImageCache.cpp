/*
 * Keeps a list in order of use and a map from key to list node, both changed together under one
 * mutex, with a running byte total. Storing an image or lowering the budget evicts from the back
 * of the list.
 */
#include "platform/photos/ImageCache.h"

namespace platform::photos {

graphics::ImagePtr ImageCache::get(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_map.find(key);
    if (it == m_map.end()) return nullptr;
    // splice moves the node without copying it, so the iterator kept in the map stays valid.
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return it->second->image;
}

void ImageCache::put(const std::string& key, graphics::ImagePtr image) {
    if (!image) return;
    std::lock_guard lock(m_mutex);
    auto it = m_map.find(key);
    if (it != m_map.end()) {
        // The old entry goes first, even if the new image then proves too large to keep; the key
        // never answers with the replaced picture.
        m_bytes -= it->second->image->byteCount();
        m_lru.erase(it->second);
        m_map.erase(it);
    }
    if (image->byteCount() > m_maxBytes) return;
    m_lru.push_front(Entry{key, image});
    m_map[key] = m_lru.begin();
    m_bytes += image->byteCount();
    evictLocked();
}

void ImageCache::remove(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_map.find(key);
    if (it == m_map.end()) return;
    m_bytes -= it->second->image->byteCount();
    m_lru.erase(it->second);
    m_map.erase(it);
}

void ImageCache::removePrefix(const std::string& prefix) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        if (it->key.compare(0, prefix.size(), prefix) == 0) {
            m_bytes -= it->image->byteCount();
            m_map.erase(it->key);
            it = m_lru.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageCache::clear() {
    std::lock_guard lock(m_mutex);
    m_lru.clear();
    m_map.clear();
    m_bytes = 0;
}

std::size_t ImageCache::bytes() {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t ImageCache::count() {
    std::lock_guard lock(m_mutex);
    return m_map.size();
}

void ImageCache::setMaxBytes(std::size_t maxBytes) {
    std::lock_guard lock(m_mutex);
    m_maxBytes = maxBytes;
    evictLocked();
}

void ImageCache::evictLocked() {
    // With a budget of 100 and 130 held, dropping an oldest entry of 60 leaves 70 and ends the
    // loop.
    while (m_bytes > m_maxBytes && !m_lru.empty()) {
        m_bytes -= m_lru.back().image->byteCount();
        m_map.erase(m_lru.back().key);
        m_lru.pop_back();
    }
}

} // namespace platform::photos
