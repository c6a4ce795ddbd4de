/*
 * Decides whether two snapshots of an asset differ, and hands the class-level fetches unchanged to
 * the shared PhotoLibrary.
 */
#include "platform/photos/Asset.h"

#include "platform/photos/PhotoLibrary.h"

namespace platform::photos {

// Identifier, paths, creation date and cloud source are left out of the comparison, so two
// unrelated assets can count as equal: pair the snapshots by local identifier before calling this.
// Durations are compared exactly, without a tolerance. A new property that observers should hear
// about has to be added here.
bool Asset::differsFrom(const Asset& other) const {
    const Properties& a = m_p;
    const Properties& b = other.m_p;
    return a.modificationDate != b.modificationDate || a.fileSize != b.fileSize || a.favorite != b.favorite ||
           a.hidden != b.hidden || a.cloudOnly != b.cloudOnly || a.pixelWidth != b.pixelWidth ||
           a.pixelHeight != b.pixelHeight || a.duration != b.duration || a.mediaType != b.mediaType;
}

FetchResult<Asset> Asset::fetchAssetsWithOptions(const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssets(options);
}

FetchResult<Asset> Asset::fetchAssetsWithMediaType(MediaType type, const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssetsWithMediaType(type, options);
}

FetchResult<Asset>
Asset::fetchAssetsInAssetCollection(const std::shared_ptr<const AssetCollection>& collection,
                                    const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssetsInAssetCollection(collection, options);
}

FetchResult<Asset> Asset::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                          const FetchOptions& options) {
    return PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers(identifiers, options);
}

} // namespace platform::photos
