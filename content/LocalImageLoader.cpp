/*
 * Looks up packaged pictures by name through one shared loader: the map answers first, the app
 * bundle second.
 */
#include "content/LocalImageLoader.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

namespace tintora {

LocalImageLoader& LocalImageLoader::shared() {
    static LocalImageLoader loader;
    return loader;
}

platform::graphics::ImagePtr LocalImageLoader::getThumimageFromLocalPath(const std::string& name) {
    if (auto it = dictLocalShopImages.find(name); it != dictLocalShopImages.end()) return it->second;
    auto image = ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
    // Only a found image is stored, so a name that failed is looked up again next time.
    if (image) dictLocalShopImages[name] = image;
    return image;
}

} // namespace tintora
