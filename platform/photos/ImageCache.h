#pragma once
// Prepared images kept in memory up to a byte budget; the least recently used go first.
// Thread-safe.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::photos {

class ImageCache {
public:
    explicit ImageCache(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

    graphics::ImagePtr get(const std::string& key);
    void put(const std::string& key, graphics::ImagePtr image);
    void remove(const std::string& key);
    // Removes every entry whose key starts with `prefix`.
    void removePrefix(const std::string& prefix);
    void clear();

    std::size_t bytes();
    std::size_t count();
    void setMaxBytes(std::size_t maxBytes);

private:
    void evictLocked();
    struct Entry {
        std::string key;
        graphics::ImagePtr image;
    };
    std::mutex m_mutex;
    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    std::list<Entry> m_lru; // front = most recent
    std::unordered_map<std::string, std::list<Entry>::iterator> m_map;
};

} // namespace platform::photos
