#pragma once
// Catalogue thumbnails packaged with the app, decoded once per process and served by
// name from a cache that is never emptied. Main thread only.

#include "platform/graphics/Image.h"

#include <map>
#include <string>

namespace tintora {

class LocalImageLoader {
public:
    static LocalImageLoader& shared();
    // The packaged image of that name (any image type), or nullptr.
    platform::graphics::ImagePtr getThumimageFromLocalPath(const std::string& name);
    std::size_t cachedCount() const { return dictLocalShopImages.size(); }

    std::map<std::string, platform::graphics::ImagePtr> dictLocalShopImages;
};

} // namespace tintora
