/*
 * Turns the ahead-of-time calls into work on the image cache inherited from ImageManager: starting
 * prepares each asset in turn, stopping forgets what was prepared, and the rest adjusts or reads
 * that same cache.
 */
#include "platform/photos/CachingImageManager.h"

#include "platform/photos/ImageCache.h"

namespace platform::photos {

CachingImageManager::CachingImageManager() {
    // Caching is switched on at construction, before the size and count methods below dereference
    // cache().
    enableCache(kDefaultMaxBytes);
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<AssetPtr>& assets,
                                                      graphics::Size targetSize, ContentMode contentMode,
                                                      const ImageRequestOptions& options) {
    for (const auto& a : assets)
        prepare(a, targetSize, contentMode, options.networkAccessAllowed);
}

void CachingImageManager::stopCachingImagesForAssets(const std::vector<AssetPtr>& assets,
                                                     graphics::Size targetSize, ContentMode contentMode,
                                                     const ImageRequestOptions&) {
    // The options are ignored here: an entry is found by asset, size and content mode alone.
    for (const auto& a : assets)
        forgetPrepared(a, targetSize, contentMode);
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    forgetAllPrepared();
}

void CachingImageManager::setMaxBytes(std::size_t maxBytes) {
    cache()->setMaxBytes(maxBytes);
}

std::size_t CachingImageManager::cachedBytes() const {
    return cache()->bytes();
}

std::size_t CachingImageManager::cachedImageCount() const {
    return cache()->count();
}

} // namespace platform::photos
