#pragma once
// One album of the picker's album list: the album, its assets under the picker's filter,
// its name and counts and, once `refetchItems` ran, one model per asset the picker offers.

#include "mediapicker/MediaModel.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class AlbumModel;
using AlbumModelPtr = std::shared_ptr<AlbumModel>;

class AlbumModel {
public:
    using AssetResult = platform::photos::FetchResult<platform::photos::Asset>;

    static AlbumModelPtr
    initAlbumModelWithIdentifier(const std::string& identifier, AssetResult assetFetchResult,
                                 const std::string& albumName, std::int64_t mediaCount,
                                 platform::photos::AssetCollectionPtr assetCollection, std::int64_t mediaType,
                                 std::shared_ptr<const platform::photos::FetchOptions> fetchOption);

    bool isSelected = false;
    std::string localIdentifier;
    AssetResult assetFetchResult;
    std::string strAlbumName;
    std::int64_t iMediaCount = 0;
    std::int64_t iVideoMediaCount = 0;
    std::int64_t iImageMediaCount = 0;
    std::vector<MediaModelPtr> arrMediaModel;
    std::int64_t assetMediaType = 0;
    platform::photos::AssetCollectionPtr assetCollection;
    std::shared_ptr<const platform::photos::FetchOptions> option;

    void refetchItems();
    void initMediaModels();
    // Display index i shows array index count − i − 1 (newest first); nullptr outside.
    MediaModelPtr getMediaModelAtIndex(std::int64_t index) const;
    const AssetResult& getAssetCollection() const { return assetFetchResult; }
    const std::string& getAlbumName() const { return strAlbumName; }
    std::int64_t getMediaCount() const { return iMediaCount; }
    std::int64_t getVideoMediaCount() const { return iVideoMediaCount; }
    std::int64_t getImageMediaCount() const { return iImageMediaCount; }
    bool isAlbumSelected() const { return isSelected; }
    void setIsAlbumSelected(bool s) { isSelected = s; }
    platform::photos::AssetPtr getAssetForThumb() const { return assetFetchResult.firstObject(); }
};

} // namespace mediapicker
