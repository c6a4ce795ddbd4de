#pragma once
// Decoded photos kept for the next request of the same file at the same size. Screens ask
// for the same photos again and again (a collage's photos in the picker, after the layout,
// at Save, on reopening), each time at one of a few sizes; a photo file is decoded once per
// size it is asked at (reduced on the way in where the size allows), and later requests take
// that decode. A file is the same file while its modification time and size are; a replaced
// file is decoded anew. Requests for the same decode made at the same time wait for the one
// decode under way. The decodes kept are bounded in bytes; the least recently used go first.
//
// Safe to call from any thread.

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::photos {

class PhotoDecodeCache {
public:
    static constexpr std::size_t kDefaultLimitBytes = 256u << 20;

    static PhotoDecodeCache& shared();

    // The picture of `file` at an upright size of at least `minWidth` x `minHeight` (as
    // graphics::ImageThumbnailDecoder gives it); 0 x 0 for the whole picture.
    graphics::DecodeResult decode(const std::filesystem::path& file, int minWidth, int minHeight);
    // The same of a file already opened (and checked): decoded from that very file, whatever
    // its name stands for by now.
    graphics::DecodeResult decode(const graphics::ImageFile& file, int minWidth, int minHeight);

    void setLimitBytes(std::size_t bytes);
    std::size_t cachedBytes() const;
    // Decodes made so far (requests answered from the cache or from a decode under way not
    // counted).
    std::uint64_t decodeCount() const;
    void clear();

private:
    // Path, modification time, file size, width, height.
    using Key = std::tuple<std::string, std::int64_t, std::uintmax_t, int, int>;
    struct Entry {
        std::shared_future<graphics::DecodeResult> result;
        std::size_t bytes = 0; // 0 while the decode is under way
        std::list<Key>::iterator use;
    };
    void trimLocked();

    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    std::list<Key> m_uses; // most recent first
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimitBytes;
    std::uint64_t m_decodes = 0;
};

} // namespace platform::photos
