/*
 * Passes the album fetches, with their type, subtype, identifiers and options unchanged, to the
 * shared PhotoLibrary, so the rules for which albums match live in one place and this class holds
 * nothing beyond the properties of a single album.
 */
#include "platform/photos/AssetCollection.h"

#include "platform/photos/PhotoLibrary.h"

namespace platform::photos {

FetchResult<AssetCollection> AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType type,
                                                                            AssetCollectionSubtype subtype,
                                                                            const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssetCollections(type, subtype, options);
}

FetchResult<AssetCollection>
AssetCollection::fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                           const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssetCollectionsWithLocalIdentifiers(identifiers, options);
}

} // namespace platform::photos
