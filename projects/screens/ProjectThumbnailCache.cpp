/*
 * Looks a thumbnail up in a byte-limited image cache and, on a miss, decodes the file in the
 * background and hands the result to those who asked meanwhile. Two maps keyed by path work
 * together: m_images holds finished pictures, m_waiting the callbacks of decodes under way.
 * Replacing, forgetting or clearing removes the waiting entry, which does not stop the decode but
 * makes its answer find no match, so neither the picture nor the callbacks are used.
 */
#include "projects/screens/ProjectThumbnailCache.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
using platform::graphics::ImagePtr;

ProjectThumbnailCache& ProjectThumbnailCache::shared() {
    static ProjectThumbnailCache cache;
    return cache;
}

ProjectThumbnailCache::ProjectThumbnailCache(std::size_t limitBytes) : m_images(limitBytes) {}

ImagePtr ProjectThumbnailCache::cached(const std::string& path) {
    return path.empty() ? nullptr : m_images.get(path);
}

void ProjectThumbnailCache::request(const std::string& path, int sidePixels, Completion completion) {
    if (path.empty()) {
        if (completion) completion(nullptr);
        return;
    }
    if (auto image = m_images.get(path)) {
        if (completion) completion(image);
        return;
    }
    auto& pending = m_waiting[path];
    // Stored even when the completion is empty, so a size of 1 marks the request that starts the
    // decode. Its sidePixels sets the size for those that join it.
    pending.completions.push_back(std::move(completion));
    if (pending.completions.size() > 1) return; // the decode under way answers this one too
    // Request (decode 1), forget, request again (decode 2): the entry now says 2, so the answer of
    // decode 1 is dropped.
    const std::uint64_t decode = pending.decode = ++m_decodes;
    std::weak_ptr<bool> alive = m_alive;
    const int side = std::max(1, sidePixels);
    dispatch::global(dispatch::Priority::Background).async([this, alive, path, side, decode] {
        auto decoded = platform::graphics::ImageThumbnailDecoder::decodeFile(path, side, side);
        ImagePtr image = decoded.image ? coveringSquare(decoded.image, side) : nullptr;
        dispatch::main().async([this, alive, path, image, decode] {
            // Must come before any member is touched, since the cache may be gone by now.
            if (alive.expired()) return;
            auto it = m_waiting.find(path);
            // Forgotten meanwhile (a newer image was handed in), or a later decode answers.
            if (it == m_waiting.end() || it->second.decode != decode) return;
            // Moved out and erased before the calls, so a callback may request the same path
            // again.
            auto waiters = std::move(it->second.completions);
            m_waiting.erase(it);
            if (image) m_images.put(path, image);
            for (auto& w : waiters)
                if (w) w(image);
        });
    });
}

void ProjectThumbnailCache::replace(const std::string& path, const ImagePtr& image) {
    if (path.empty()) return;
    m_waiting.erase(path);
    if (image)
        m_images.put(path, image);
    else
        m_images.remove(path);
}

void ProjectThumbnailCache::forget(const std::string& path) {
    m_waiting.erase(path);
    m_images.remove(path);
}

void ProjectThumbnailCache::clear() {
    m_waiting.clear();
    m_images.clear();
}

std::size_t ProjectThumbnailCache::cachedBytes() {
    return m_images.bytes();
}

ImagePtr ProjectThumbnailCache::coveringSquare(const ImagePtr& image, int sidePixels) {
    if (!image || sidePixels <= 0) return image;
    const auto points = image->size();
    const double width = points.width * image->scale(), height = points.height * image->scale();
    if (width <= 0 || height <= 0) return image;
    // The shorter side decides: 400 by 300 pixels for a side of 150 gives 0.5, so 200 by 150. A
    // scale of 2 then becomes 1, and the size stays 200 by 150 points.
    const double factor = double(sidePixels) / std::min(width, height);
    if (factor >= 1) return image;
    auto smaller = platform::graphics::ImageUtils::resize(
        image, std::max(1, static_cast<int>(std::lround(width * factor))),
        std::max(1, static_cast<int>(std::lround(height * factor))));
    if (!smaller) return image;
    return smaller->withScale(image->scale() * smaller->pixelWidth() / width);
}

} // namespace tintora
