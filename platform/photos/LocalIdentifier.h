#pragma once
// Local identifiers of library objects. They are derived from where an object lives, so
// the same file gets the same identifier in every run and on every machine: a 128-bit
// hash of the path relative to the library root, written like a UUID, followed by the
// kind suffix ("/L0/001" for assets, "/L0/040" for collections).

#include "platform/photos/PhotosTypes.h"

#include <string>
#include <string_view>

namespace platform::photos {

class LocalIdentifier {
public:
    static constexpr const char* kAssetSuffix = "/L0/001";
    static constexpr const char* kCollectionSuffix = "/L0/040";

    // `relativePath` uses '/' separators ("Trips/beach.jpg").
    static std::string forAsset(std::string_view relativePath);
    static std::string forAlbum(std::string_view folderName);
    static std::string forSmartAlbum(AssetCollectionSubtype subtype);

    // The UUID-shaped hash of `text` (upper-case hex, 8-4-4-4-12).
    static std::string hash(std::string_view text);
};

} // namespace platform::photos
