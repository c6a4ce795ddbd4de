#pragma once
// An album: a user album (a subfolder of the library root, titled by its folder name) or a
// smart album chosen by subtype (all photos, videos, favourites, recently added). Smart
// album titles are localisable display text; code identifies albums by type, subtype and
// local identifier, never by title.

#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotosTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::photos {

struct FetchOptions;

class AssetCollection {
public:
    struct Properties {
        std::string localIdentifier;
        std::string localizedTitle;
        AssetCollectionType type = AssetCollectionType::Album;
        AssetCollectionSubtype subtype = AssetCollectionSubtype::AlbumRegular;
        std::string folderName; // user albums only
        std::int64_t estimatedAssetCount = 0;
    };

    explicit AssetCollection(Properties properties) : m_p(std::move(properties)) {}

    const std::string& localIdentifier() const { return m_p.localIdentifier; }
    const std::string& localizedTitle() const { return m_p.localizedTitle; }
    AssetCollectionType assetCollectionType() const { return m_p.type; }
    AssetCollectionSubtype assetCollectionSubtype() const { return m_p.subtype; }
    std::int64_t estimatedAssetCount() const { return m_p.estimatedAssetCount; }
    const std::string& folderName() const { return m_p.folderName; }
    const Properties& properties() const { return m_p; }

    bool differsFrom(const AssetCollection& other) const {
        return m_p.localizedTitle != other.m_p.localizedTitle ||
               m_p.estimatedAssetCount != other.m_p.estimatedAssetCount;
    }

    // The platform's class-level fetches, answered by the shared library. For smart albums
    // the subtype `AlbumRegular` (as well as `Any`) lists every smart album.
    static FetchResult<AssetCollection> fetchAssetCollectionsWithType(AssetCollectionType type,
                                                                      AssetCollectionSubtype subtype,
                                                                      const FetchOptions& options);
    static FetchResult<AssetCollection>
    fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                              const FetchOptions& options);

private:
    Properties m_p;
};

using AssetCollectionPtr = std::shared_ptr<const AssetCollection>;

} // namespace platform::photos
