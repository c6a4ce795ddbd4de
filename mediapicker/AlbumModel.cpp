/*
 * Turns a photo library fetch into the list of media models an album offers. A new album holds
 * only its fetch result and the count it was given; refetchItems repeats the fetch and has
 * initMediaModels rebuild the list and all three counts. Until the list is built,
 * getMediaModelAtIndex returns nullptr for every index.
 */
#include "mediapicker/AlbumModel.h"

#include "platform/foundation/Log.h"
#include "platform/photos/PhotoLibrary.h"

#include <algorithm>

namespace mediapicker {

namespace ph = platform::photos;
namespace pflog = platform::foundation::log;

AlbumModelPtr AlbumModel::initAlbumModelWithIdentifier(const std::string& identifier, AssetResult result,
                                                       const std::string& albumName, std::int64_t mediaCount,
                                                       ph::AssetCollectionPtr collection,
                                                       std::int64_t mediaType,
                                                       std::shared_ptr<const ph::FetchOptions> fetchOption) {
    auto a = std::make_shared<AlbumModel>();
    a->localIdentifier = identifier;
    a->assetFetchResult = std::move(result);
    a->strAlbumName = albumName;
    a->iMediaCount = mediaCount;
    a->assetCollection = std::move(collection);
    a->assetMediaType = mediaType;
    a->option = std::move(fetchOption);
    return a;
}

// Fetches with the album's own filter, or with default options when it has none. The list must be
// emptied before initMediaModels, which only appends and would otherwise leave duplicates.
void AlbumModel::refetchItems() {
    assetFetchResult = ph::PhotoLibrary::shared().fetchAssetsInAssetCollection(
        assetCollection, option ? *option : ph::FetchOptions{});
    arrMediaModel.clear();
    initMediaModels();
}

void AlbumModel::initMediaModels() {
    // Both counts start from the whole fetch and drop by one for each unsupported item: 10 images
    // of which 2 are unsupported end as 8.
    iImageMediaCount =
        static_cast<std::int64_t>(assetFetchResult.countOfAssetsWithMediaType(ph::MediaType::Image));
    iVideoMediaCount =
        static_cast<std::int64_t>(assetFetchResult.countOfAssetsWithMediaType(ph::MediaType::Video));
    for (const auto& asset : assetFetchResult) {
        auto model = MediaModel::initMediaModelWithPHAsset(asset);
        if (model->isSupportedMediaType()) {
            arrMediaModel.push_back(model);
        } else if (model->mediaType == 1) {
            iImageMediaCount = std::max<std::int64_t>(0, iImageMediaCount - 1);
        } else if (model->mediaType == 2) {
            iVideoMediaCount = std::max<std::int64_t>(0, iVideoMediaCount - 1);
        }
    }
    // Replaces the count given at creation, which may have included unsupported items.
    iMediaCount = static_cast<std::int64_t>(arrMediaModel.size());
    pflog::logf(pflog::Level::Debug, "VRNMediaPicker => Media Models %zu %ld => Supported Img %ld : Vid %ld",
                assetFetchResult.count(), static_cast<long>(iMediaCount), static_cast<long>(iImageMediaCount),
                static_cast<long>(iVideoMediaCount));
}

// With 5 models, index 0 gives the element at 4 and index 4 the one at 0; index 5 works out as -1
// and returns nullptr.
MediaModelPtr AlbumModel::getMediaModelAtIndex(std::int64_t index) const {
    const auto count = static_cast<std::int64_t>(arrMediaModel.size());
    const std::int64_t at = count - index - 1;
    if (index < 0 || at < 0 || at >= count) return nullptr;
    return arrMediaModel[static_cast<std::size_t>(at)];
}

} // namespace mediapicker
