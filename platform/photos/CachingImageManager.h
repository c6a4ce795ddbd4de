#pragma once
// An image manager that prepares images ahead of time (startCachingImagesForAssets) and
// keeps them, up to a memory budget, so that a later request with the same asset, target
// size and content mode is answered at once with one full-quality result.

#include "platform/photos/ImageManager.h"

#include <cstddef>
#include <vector>

namespace platform::photos {

class CachingImageManager : public ImageManager {
public:
    static constexpr std::size_t kDefaultMaxBytes = 64 * 1024 * 1024;

    CachingImageManager();

    void startCachingImagesForAssets(const std::vector<AssetPtr>& assets, graphics::Size targetSize,
                                     ContentMode contentMode, const ImageRequestOptions& options);
    void stopCachingImagesForAssets(const std::vector<AssetPtr>& assets, graphics::Size targetSize,
                                    ContentMode contentMode, const ImageRequestOptions& options);
    void stopCachingImagesForAllAssets();

    bool allowsCachingHighQualityImages = true;

    void setMaxBytes(std::size_t maxBytes);
    std::size_t cachedBytes() const;
    std::size_t cachedImageCount() const;
};

} // namespace platform::photos
