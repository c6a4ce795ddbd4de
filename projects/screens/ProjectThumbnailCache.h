#pragma once
// The saved projects' thumbnails as the gallery shows them, decoded when a cell on screen
// asks for one and kept for the next time, up to a byte budget (the least recently shown go
// first). A gallery of thousands of projects therefore costs the decodes and the memory of
// the cells the user has actually looked at, never of the whole registry.
//
// Decodes run on the background pool, reduced on the way in to the cell's size; their answer
// comes back on the main queue. Requests for a thumbnail already being decoded wait for
// that decode. A file that cannot be read answers nothing and is tried again on the next
// request (its project may still be writing it). Main thread only, except the decode itself.

#include "platform/graphics/Image.h"
#include "platform/photos/ImageCache.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tintora {

class ProjectThumbnailCache {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    using Completion = std::function<void(const ImagePtr&)>;

    // About forty cells at a phone's largest scale: a few screens of the gallery.
    static constexpr std::size_t kDefaultLimitBytes = 24u << 20;

    static ProjectThumbnailCache& shared();
    explicit ProjectThumbnailCache(std::size_t limitBytes = kDefaultLimitBytes);

    // The kept thumbnail of `path`, or null.
    ImagePtr cached(const std::string& path);
    // The thumbnail of `path` covering a `sidePixels` square, on the main queue: at once
    // (before this returns) when it is kept, otherwise after a background decode.
    void request(const std::string& path, int sidePixels, Completion completion);
    // `image` is the thumbnail of `path` from now on (a project saved anew).
    void replace(const std::string& path, const ImagePtr& image);
    void forget(const std::string& path);
    void clear();

    std::size_t cachedBytes();
    // Thumbnail decodes started so far.
    std::uint64_t decodeCount() const { return m_decodes; }

    // `image` shrunk to cover a `sidePixels` square, keeping its aspect ratio and point
    // size; the image itself when it is no larger than that. Any thread.
    static ImagePtr coveringSquare(const ImagePtr& image, int sidePixels);

private:
    platform::photos::ImageCache m_images;
    struct Pending {
        std::uint64_t decode = 0; // which decode answers these
        std::vector<Completion> completions;
    };
    std::unordered_map<std::string, Pending> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::uint64_t m_decodes = 0;
};

} // namespace tintora
