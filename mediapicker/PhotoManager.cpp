/*
 * Turns the photo library's collections into an ordered list of non-empty albums and tells a
 * weakly held delegate what happened. Setting the media type checks authorisation and, once access
 * is granted, runs a fetch that builds the asset filter, wraps the collections and places them in
 * the list. The raw collection results are kept beside the albums, because library changes are
 * compared with them: a change to those results rebuilds the list, while a change inside albums
 * normally refreshes just the albums concerned. Identifier lookups let callers trace an old album
 * model to its replacement after a rebuild.
 */
#include "mediapicker/PhotoManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/photos/PhotoLibrary.h"

#include <algorithm>

namespace mediapicker {

namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;
namespace pflog = platform::foundation::log;

// The manager must already be owned by a `shared_ptr` when the type is set, because the permission
// request takes `weak_from_this()`, and the delegate must be in place to hear the outcome. If
// access was granted earlier and the type is 0 to 2, the fetch has already reported completion and
// emptiness, so the delegate gets both calls a second time here.
PhotoManagerPtr PhotoManager::photoManagerWithType(std::int64_t type,
                                                   const std::shared_ptr<PhotoManagerDelegate>& delegate) {
    auto m = std::make_shared<PhotoManager>();
    m->customDelegate = delegate;
    m->setPhotoMediaType(type);
    ph::PhotoLibrary::shared().registerChangeObserver(m);
    m->dictSelection.clear();
    if (auto d = m->customDelegate.lock()) d->didEndStartFetchingAssets();
    m->reportEmptiness();
    return m;
}

PhotoManager::~PhotoManager() = default;

void PhotoManager::reportEmptiness() {
    auto d = customDelegate.lock();
    if (!d) return;
    // Looks only at the album list, so a manager that has no access yet reports an empty library
    // as well.
    if (albumList.empty())
        d->showEmptyMediaWarning();
    else
        d->hideEmptyMediaWarning();
}

void PhotoManager::setPhotoMediaType(std::int64_t type) {
    // Stored before the access check, since the permission callback reads `mediaType` to decide
    // what to fetch. While the user is still deciding, the delegate receives
    // `userAuthorized(false)`; a later grant is announced through `userAccessFirstTime`.
    mediaType = type;
    if (!isUserAuthorized()) {
        if (auto d = customDelegate.lock()) d->userAuthorized(false);
        return;
    }
    if (auto d = customDelegate.lock()) d->userAuthorized(true);
    if (type >= 0 && type <= 2) fetchAlbumsWithMediaType(type);
}

// More than a query: when the status is undetermined it notifies the delegate, starts the
// permission request and returns false without waiting for the answer.
bool PhotoManager::isUserAuthorized() {
    switch (ph::PhotoLibrary::authorizationStatus()) {
    case ph::AuthorizationStatus::Authorized:
    case ph::AuthorizationStatus::Limited:
        return true;
    case ph::AuthorizationStatus::NotDetermined: {
        if (auto d = customDelegate.lock()) d->firstTimeAuthorization();
        // The weak reference keeps a pending request from extending the manager's life; if the
        // manager is gone when the answer arrives, nothing is fetched.
        std::weak_ptr<PhotoManager> weak = weak_from_this();
        ph::PhotoLibrary::requestAuthorization([weak](ph::AuthorizationStatus status) {
            if (auto self = weak.lock())
                if (auto d = self->customDelegate.lock()) d->willStartFetchingAssets();
            dispatch::main().async([weak, status] {
                auto self = weak.lock();
                if (!self) return;
                const bool granted = status == ph::AuthorizationStatus::Authorized ||
                                     status == ph::AuthorizationStatus::Limited;
                if (!granted) {
                    if (auto d = self->customDelegate.lock()) d->userAuthorized(false);
                    return;
                }
                // Reads the type at this moment, so one set while the prompt was open is the one
                // used. The fetch precedes `userAccessFirstTime`, so the delegate finds the album
                // list already built.
                if (self->mediaType >= 0 && self->mediaType <= 2)
                    self->fetchAlbumsWithMediaType(self->mediaType);
                if (auto d = self->customDelegate.lock()) d->userAccessFirstTime();
            });
        });
        return false;
    }
    default:
        return false;
    }
}

std::shared_ptr<const ph::FetchOptions> PhotoManager::makeFetchOption(std::int64_t type) {
    auto o = std::make_shared<ph::FetchOptions>();
    switch (type) {
    case 1:
        o->predicate = [](const ph::Asset& a) { return a.mediaType() == ph::MediaType::Image; };
        break;
    case 2:
        o->predicate = [](const ph::Asset& a) {
            return a.mediaType() == ph::MediaType::Video && a.duration() >= 1.0;
        };
        break;
    case 0:
        // Still images have a duration of 0 and pass the second test, while clips shorter than a
        // second are dropped: 0.4 fails both tests, 1.0 passes the first.
        o->predicate = [](const ph::Asset& a) { return a.duration() >= 1.0 || a.duration() <= 0.0; };
        break;
    default:
        break;
    }
    return o;
}

// Dereferences `fetchOption`, so the filter has to be set before an album is made. A collection
// with nothing left after filtering yields null, which the callers skip.
AlbumModelPtr PhotoManager::makeAlbum(const ph::AssetCollectionPtr& collection) const {
    auto assets = ph::PhotoLibrary::shared().fetchAssetsInAssetCollection(collection, *fetchOption);
    if (assets.empty()) return nullptr;
    // Taken before the call below, because `assets` is moved from in the argument list and the
    // evaluation order of arguments is unspecified.
    const auto count = static_cast<std::int64_t>(assets.count());
    return AlbumModel::initAlbumModelWithIdentifier(collection->localIdentifier(), std::move(assets),
                                                    collection->localizedTitle(), count, collection,
                                                    assetMediaType, fetchOption);
}

void PhotoManager::placeAlbum(std::vector<AlbumModelPtr>& list, const AlbumModelPtr& album,
                              bool& videosPlaced) const {
    const auto subtype = album->assetCollection ? album->assetCollection->assetCollectionSubtype()
                                                : ph::AssetCollectionSubtype::AlbumRegular;
    const bool smart = album->assetCollection &&
                       album->assetCollection->assetCollectionType() == ph::AssetCollectionType::SmartAlbum;
    // In video mode both arrival orders end the same: if the videos album comes first, the main
    // library goes to index 1; if the library comes first, the videos album is inserted ahead of
    // it. `videosPlaced` has to start false with an empty list and be carried through one whole
    // build.
    if (smart && assetMediaType == 2 && subtype == ph::AssetCollectionSubtype::SmartAlbumVideos) {
        list.insert(list.begin(), album);
        videosPlaced = true;
    } else if (smart && subtype == ph::AssetCollectionSubtype::SmartAlbumUserLibrary) {
        const std::size_t at =
            assetMediaType == 2 && videosPlaced ? std::min<std::size_t>(1, list.size()) : 0;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), album);
    } else {
        list.push_back(album);
    }
}

void PhotoManager::sortAlbumList(std::vector<AlbumModelPtr>& list) {
    static const ph::AssetCollectionSubtype kFront[] = {ph::AssetCollectionSubtype::SmartAlbumUserLibrary,
                                                        ph::AssetCollectionSubtype::SmartAlbumRecentlyAdded};
    // The next free slot at the front. It advances only when an album is found, so a missing main
    // library leaves index 0 to recently added. For main library, selfies, recently added, the
    // last moves from 2 to 1 and selfies shifts to 2.
    std::size_t front = 0;
    for (auto subtype : kFront) {
        auto it = std::find_if(list.begin(), list.end(), [&](const AlbumModelPtr& a) {
            return a->assetCollection &&
                   a->assetCollection->assetCollectionType() == ph::AssetCollectionType::SmartAlbum &&
                   a->assetCollection->assetCollectionSubtype() == subtype;
        });
        if (it == list.end()) continue;
        const auto from = static_cast<std::size_t>(it - list.begin());
        if (from < front) continue;
        // Copied before the erase, which invalidates `it`. `front` is no greater than `from`, so
        // it is still a valid insert position in the shortened list.
        auto album = *it;
        list.erase(it);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(front), album);
        pflog::logf(pflog::Level::Debug, "Album Sort: (%zu => %zu)", from, front);
        ++front;
    }
}

void PhotoManager::fetchAlbumsWithMediaType(std::int64_t type) {
    albumList.clear();
    assetMediaType = type;
    fetchOption = makeFetchOption(type);
    bool videosPlaced = false;
    auto& library = ph::PhotoLibrary::shared();
    auto smart = library.fetchAssetCollections(ph::AssetCollectionType::SmartAlbum,
                                               ph::AssetCollectionSubtype::AlbumRegular);
    for (const auto& c : smart)
        if (auto album = makeAlbum(c)) placeAlbum(albumList, album, videosPlaced);
    if (assetMediaType == 1) sortAlbumList(albumList);
    ph::FetchOptions userOptions;
    // Leaves out user albums whose estimated count is not positive before their assets are
    // fetched. `makeAlbum` still checks the rest, since an album may hold nothing that the asset
    // filter accepts.
    userOptions.collectionPredicate = [](const ph::AssetCollection& c) {
        return c.estimatedAssetCount() > 0;
    };
    auto user = library.fetchAssetCollections(ph::AssetCollectionType::Album, ph::AssetCollectionSubtype::Any,
                                              userOptions);
    for (const auto& c : user)
        if (auto album = makeAlbum(c)) {
            // Album titles are the user's: debug level only.
            pflog::debug(album->strAlbumName);
            albumList.push_back(album);
        }
    // Smart albums come first, and a rebuild walks the results in this same order. Collections
    // that were skipped as empty remain in these results.
    sectionFetchResults = {smart, user};
    if (auto d = customDelegate.lock()) d->didEndStartFetchingAssets();
    reportEmptiness();
}

AlbumModelPtr PhotoManager::getAlbumModelAtIndex(std::int64_t index) const {
    if (index < 0 || index >= getAlbumCount()) return nullptr;
    return albumList[static_cast<std::size_t>(index)];
}

std::int64_t PhotoManager::findAlbumNo(const std::string& id) const {
    for (std::size_t i = 0; i < albumList.size(); ++i)
        if (albumList[i]->localIdentifier == id) return static_cast<std::int64_t>(i);
    return -1;
}

// Titles need not be unique, so the first match in list order wins; the identifier is the key that
// tells albums apart.
std::int64_t PhotoManager::findAlbumIndexByName(const std::string& name) const {
    for (std::size_t i = 0; i < albumList.size(); ++i)
        if (albumList[i]->strAlbumName == name) return static_cast<std::int64_t>(i);
    return -1;
}

std::optional<std::int64_t> PhotoManager::findIndexPath(const AlbumModelPtr& album) const {
    if (!album) return std::nullopt;
    const auto i = findAlbumNo(album->localIdentifier);
    if (i < 0) return std::nullopt;
    return i;
}

AlbumModelPtr PhotoManager::newAlbumModelForOldModel(const AlbumModelPtr& album) const {
    if (!album) return nullptr;
    // A failed search passes -1 on, and the range check in `getAlbumModelAtIndex` turns it into
    // null, so an album that has left the list needs no separate test.
    return getAlbumModelAtIndex(findAlbumNo(album->localIdentifier));
}

bool PhotoManager::mediaExist(const std::string& id) const {
    // The current filter goes into the lookup, so the question is whether the asset exists for
    // this picker's media type. Before the first fetch, default options are used.
    auto options = fetchOption ? *fetchOption : ph::FetchOptions{};
    return !ph::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({id}, options).empty();
}

bool PhotoManager::isSelected(const std::string& id) const {
    // `find` adds no entry, unlike `operator[]`, so asking does not mark an asset as once
    // selected. A missing entry and a false one both give false.
    auto it = dictSelection.find(id);
    return it != dictSelection.end() && it->second;
}

void PhotoManager::removeAlbum(const AlbumModelPtr& album) {
    if (!album) return;
    auto it = std::find_if(albumList.begin(), albumList.end(), [&](const AlbumModelPtr& a) {
        return a->localIdentifier == album->localIdentifier;
    });
    if (it == albumList.end()) return;
    albumList.erase(it);
    reportEmptiness();
}

void PhotoManager::photoLibraryDidChange(const ph::Change& change) {
    auto copy = sectionFetchResults;
    bool listsChanged = false;
    for (std::size_t i = 0; i < sectionFetchResults.size(); ++i)
        if (auto details = change.changeDetailsForFetchResult(sectionFetchResults[i])) {
            copy[i] = details->fetchResultAfterChanges;
            listsChanged = true;
        }
    // With unchanged collection results, only the listed albums are inspected. An empty list has
    // none to inspect, so a change then goes through the full rebuild, which can bring in a first
    // album.
    if (!listsChanged && !albumList.empty()) {
        checkCollectionsChanges(change);
    } else {
        sectionFetchResults = copy;
        refetchAlbumChangeRequest(change);
    }
    if (auto d = customDelegate.lock()) d->reloadPhotoCollection(change);
}

void PhotoManager::checkCollectionsChanges(const ph::Change& change) {
    // Emptied albums are gathered first, because erasing inside the range loop would invalidate
    // its iterators. Albums that merely changed keep their object, and if none was emptied the
    // method returns without calling the delegate.
    std::vector<AlbumModelPtr> emptied;
    for (const auto& album : albumList)
        if (change.changeDetailsForFetchResult(album->assetFetchResult)) {
            album->refetchItems();
            if (album->iMediaCount == 0) emptied.push_back(album);
        }
    if (emptied.empty()) return;
    std::erase_if(albumList, [&](const AlbumModelPtr& a) {
        return std::find(emptied.begin(), emptied.end(), a) != emptied.end();
    });
    if (auto d = customDelegate.lock()) d->photoLibraryChanged(change);
    reportEmptiness();
}

void PhotoManager::refetchAlbumChangeRequest(const ph::Change& change) {
    const std::size_t before = albumList.size();
    albumList.clear();
    // The observer is registered even when no fetch has run, so a change can arrive before there
    // is a filter for `makeAlbum` to dereference.
    if (!fetchOption) fetchOption = makeFetchOption(assetMediaType);
    bool videosPlaced = false;
    for (const auto& result : sectionFetchResults)
        for (const auto& c : result)
            if (auto album = makeAlbum(c)) placeAlbum(albumList, album, videosPlaced);
    if (assetMediaType == 1) sortAlbumList(albumList);
    // Compares counts only: going from 5 albums to 5 different ones sends no `photoLibraryChanged`
    // from here. The models are new objects either way, so a model held from before has to be
    // mapped with `newAlbumModelForOldModel`.
    if (albumList.size() != before)
        if (auto d = customDelegate.lock()) d->photoLibraryChanged(change);
    reportEmptiness();
}

} // namespace mediapicker
