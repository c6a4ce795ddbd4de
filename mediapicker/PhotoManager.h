#pragma once
// The media picker's one gateway to the photo library: authorisation (asked for the first
// time when undetermined), the ordered album list for the picker's media type, the
// selection dictionary the pages share, and library changes turned into an updated album
// list and delegate calls. Albums are placed and skipped by their kind (collection
// subtype), never by their display title, so the order holds in every language; the asset
// filter is made for each build from the media type of that build.
//
// Main thread only, except the library's callbacks, which move to the main queue.

#include "mediapicker/AlbumModel.h"
#include "mediapicker/PhotoManagerDelegate.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mediapicker {

class PhotoManager;
using PhotoManagerPtr = std::shared_ptr<PhotoManager>;

class PhotoManager : public platform::photos::PhotoLibraryChangeObserver,
                     public std::enable_shared_from_this<PhotoManager> {
public:
    using CollectionResult = platform::photos::FetchResult<platform::photos::AssetCollection>;

    static PhotoManagerPtr photoManagerWithType(std::int64_t mediaType,
                                                const std::shared_ptr<PhotoManagerDelegate>& delegate);
    ~PhotoManager() override;

    // Asset identifier → selected; false means "was selected, then deselected".
    std::map<std::string, bool> dictSelection;
    platform::photos::FetchResult<platform::photos::Asset> currentFetchResult;
    std::shared_ptr<const platform::photos::FetchOptions> fetchOption;
    std::vector<AlbumModelPtr> albumList;
    std::int64_t mediaType = 0;
    std::weak_ptr<PhotoManagerDelegate> customDelegate;
    std::int64_t assetMediaType = 0;
    std::vector<CollectionResult> sectionFetchResults;

    void setPhotoMediaType(std::int64_t type);
    bool isUserAuthorized();
    void fetchAlbumsWithMediaType(std::int64_t type);
    AlbumModelPtr getAlbumModelAtIndex(std::int64_t index) const;
    std::int64_t getAlbumCount() const { return static_cast<std::int64_t>(albumList.size()); }
    std::int64_t getMediaType() const { return mediaType; }
    std::int64_t findAlbumNo(const std::string& localIdentifier) const;
    std::int64_t findAlbumIndexByName(const std::string& name) const;
    std::optional<std::int64_t> findIndexPath(const AlbumModelPtr& album) const;
    AlbumModelPtr newAlbumModelForOldModel(const AlbumModelPtr& album) const;
    bool mediaExist(const std::string& localIdentifier) const;
    bool isSelected(const std::string& localIdentifier) const;
    void reset() { dictSelection.clear(); }
    void removeAlbum(const AlbumModelPtr& album);
    void unregisterPhotoManager() {}

    void photoLibraryDidChange(const platform::photos::Change& change) override;
    void checkCollectionsChanges(const platform::photos::Change& change);
    void refetchAlbumChangeRequest(const platform::photos::Change& change);
    // Photo mode: the library's main album, then recently added, at the front.
    static void sortAlbumList(std::vector<AlbumModelPtr>& list);

    // The asset filter of a media type: 1 photos, 2 videos of at least one second, 0 both
    // (photos and videos of at least one second), anything else everything.
    static std::shared_ptr<const platform::photos::FetchOptions> makeFetchOption(std::int64_t type);

private:
    void placeAlbum(std::vector<AlbumModelPtr>& list, const AlbumModelPtr& album, bool& videosPlaced) const;
    AlbumModelPtr makeAlbum(const platform::photos::AssetCollectionPtr& collection) const;
    void reportEmptiness();
};

} // namespace mediapicker
