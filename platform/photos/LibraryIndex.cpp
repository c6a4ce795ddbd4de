/*
 * Answers asset and album queries from sorted lists that are built once, in the constructor.
 * Assets are put in default order and indexed by identifier first, because user albums resolve
 * their members through that index and smart albums are then drawn from the sorted list. Asset
 * fetches gather candidates and pass them through `filter`, which applies access, the caller's
 * options, order and limit. Collection fetches check only whether access is allowed, then apply
 * the caller's predicate. Smart-album titles are the one piece of state shared between instances,
 * and a mutex guards them.
 */
#include "platform/photos/LibraryIndex.h"

#include "platform/photos/LocalIdentifier.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform::photos {

namespace {

// Oldest first. The path breaks ties, so assets with equal dates keep the same order from one scan
// to the next.
bool defaultBefore(const AssetPtr& a, const AssetPtr& b) {
    if (a->creationDate() != b->creationDate()) return a->creationDate() < b->creationDate();
    return a->relativePath() < b->relativePath();
}

std::mutex& titlesMutex() {
    static std::mutex m;
    return m;
}

std::map<AssetCollectionSubtype, std::string>& titles() {
    static std::map<AssetCollectionSubtype, std::string> t = {
        {AssetCollectionSubtype::SmartAlbumUserLibrary, "Recents"},
        {AssetCollectionSubtype::SmartAlbumFavorites, "Favorites"},
        {AssetCollectionSubtype::SmartAlbumVideos, "Videos"},
        {AssetCollectionSubtype::SmartAlbumRecentlyAdded, "Recently Added"},
    };
    return t;
}

// This order becomes the order of `m_smartAlbums` and so of fetched smart albums. A subtype added
// here also needs a case in `buildSmartAlbums`, or its album stays empty, and an entry in
// `titles()`, or its title is empty.
constexpr AssetCollectionSubtype kSmartOrder[] = {
    AssetCollectionSubtype::SmartAlbumUserLibrary,
    AssetCollectionSubtype::SmartAlbumFavorites,
    AssetCollectionSubtype::SmartAlbumVideos,
    AssetCollectionSubtype::SmartAlbumRecentlyAdded,
};

} // namespace

// Returns a copy made under the lock, so a concurrent replacement cannot change the string in the
// caller's hands. A subtype without an entry gives an empty string.
std::string LibraryIndex::smartAlbumTitle(AssetCollectionSubtype subtype) {
    std::lock_guard lock(titlesMutex());
    auto it = titles().find(subtype);
    return it == titles().end() ? std::string() : it->second;
}

// Albums take their title when an index is built, so a new title shows only in indexes constructed
// afterwards.
void LibraryIndex::setSmartAlbumTitle(AssetCollectionSubtype subtype, const std::string& title) {
    std::lock_guard lock(titlesMutex());
    titles()[subtype] = title;
}

LibraryIndex::LibraryIndex(
    std::vector<AssetPtr> assets,
    std::vector<std::pair<AssetCollection::Properties, std::vector<std::string>>> albums,
    double recentlyAddedSince) {
    std::sort(assets.begin(), assets.end(), defaultBefore);
    m_assets = std::move(assets);
    // Should two assets share an identifier, the later one in default order is the one found by
    // it.
    for (const auto& a : m_assets)
        m_byId[a->localIdentifier()] = a;
    std::sort(albums.begin(), albums.end(),
              [](const auto& x, const auto& y) { return x.first.folderName < y.first.folderName; });
    // Bound by reference because the member count is written into `props` before the collection is
    // made from it.
    for (auto& [props, ids] : albums) {
        Album album;
        std::set<std::string> seen;
        for (const auto& id : ids) {
            auto it = m_byId.find(id);
            // Unknown, hidden and repeated identifiers are dropped. For ids a, x, a, h with x
            // unknown and h hidden, the album holds only a and its count is 1. The end test must
            // come first, since the next one dereferences the iterator.
            if (it == m_byId.end() || it->second->isHidden() || !seen.insert(id).second) continue;
            album.members.push_back(it->second);
        }
        std::sort(album.members.begin(), album.members.end(), defaultBefore);
        props.estimatedAssetCount = static_cast<std::int64_t>(album.members.size());
        album.collection = std::make_shared<AssetCollection>(props);
        m_userAlbums.push_back(std::move(album));
    }
    buildSmartAlbums(recentlyAddedSince);
}

void LibraryIndex::buildSmartAlbums(double recentlyAddedSince) {
    for (auto subtype : kSmartOrder) {
        Album album;
        for (const auto& a : m_assets) {
            if (a->isHidden()) continue;
            bool in = false;
            switch (subtype) {
            case AssetCollectionSubtype::SmartAlbumUserLibrary:
                in = true;
                break;
            case AssetCollectionSubtype::SmartAlbumFavorites:
                in = a->isFavorite();
                break;
            case AssetCollectionSubtype::SmartAlbumVideos:
                in = a->mediaType() == MediaType::Video;
                break;
            // The bound is inclusive and compares modification dates, in seconds since 1970.
            case AssetCollectionSubtype::SmartAlbumRecentlyAdded:
                in = a->modificationDate().secondsSince1970 >= recentlyAddedSince;
                break;
            default:
                break;
            }
            if (in) album.members.push_back(a);
        }
        AssetCollection::Properties p;
        p.localIdentifier = LocalIdentifier::forSmartAlbum(subtype);
        p.localizedTitle = smartAlbumTitle(subtype);
        p.type = AssetCollectionType::SmartAlbum;
        p.subtype = subtype;
        p.estimatedAssetCount = static_cast<std::int64_t>(album.members.size());
        album.collection = std::make_shared<AssetCollection>(p);
        m_smartAlbums.push_back(std::move(album));
    }
}

// The given access replaces the current one rather than narrowing it. Working on a copy leaves
// this index unchanged for those still reading it.
std::shared_ptr<LibraryIndex> LibraryIndex::withAccess(bool allowed,
                                                       std::optional<std::set<std::string>> visible) const {
    auto copy = std::shared_ptr<LibraryIndex>(new LibraryIndex(*this));
    copy->m_allowed = allowed;
    copy->m_visible = std::move(visible);
    return copy;
}

AssetPtr LibraryIndex::assetWithIdentifier(const std::string& id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// Smart albums are searched first. The pointer refers into this index's own vectors, so it must
// not outlive the index.
const LibraryIndex::Album* LibraryIndex::albumWithIdentifier(const std::string& id) const {
    for (const auto& list : {&m_smartAlbums, &m_userAlbums})
        for (const auto& a : *list)
            if (a.collection->localIdentifier() == id) return &a;
    return nullptr;
}

AssetCollectionPtr LibraryIndex::collectionWithIdentifier(const std::string& id) const {
    const Album* a = albumWithIdentifier(id);
    return a ? a->collection : nullptr;
}

// Keeps the order of `in` unless a sort key is set or `sortDefault` asks for the default order.
std::vector<AssetPtr> LibraryIndex::filter(const std::vector<AssetPtr>& in, const FetchOptions& options,
                                           bool sortDefault) const {
    std::vector<AssetPtr> out;
    for (const auto& a : in) {
        if (!isVisible(*a)) continue;
        if (a->isHidden() && !options.includeHiddenAssets) continue;
        if (!options.mediaTypes.empty() && std::find(options.mediaTypes.begin(), options.mediaTypes.end(),
                                                     a->mediaType()) == options.mediaTypes.end())
            continue;
        // Runs last, so the caller's predicate sees only assets that passed the access, hidden and
        // media type tests.
        if (options.predicate && !options.predicate(*a)) continue;
        out.push_back(a);
    }
    auto key = [&](const AssetPtr& a) {
        return options.sortKey == FetchOptions::SortKey::ModificationDate ? a->modificationDate()
                                                                          : a->creationDate();
    };
    if (options.sortKey != FetchOptions::SortKey::Default) {
        std::stable_sort(out.begin(), out.end(), [&](const AssetPtr& x, const AssetPtr& y) {
            // Descending swaps both the date and the path comparison, which makes it the exact
            // mirror of ascending.
            if (key(x) != key(y)) return options.ascending ? key(x) < key(y) : key(y) < key(x);
            return options.ascending ? x->relativePath() < y->relativePath()
                                     : y->relativePath() < x->relativePath();
        });
    } else if (sortDefault) {
        std::stable_sort(out.begin(), out.end(), defaultBefore);
    }
    // Cutting after the sort keeps the first assets in the requested order: five matches sorted by
    // descending date with a limit of 2 give the two newest. A limit of 0 means no limit.
    if (options.fetchLimit > 0 && out.size() > options.fetchLimit) out.resize(options.fetchLimit);
    return out;
}

std::vector<AssetPtr> LibraryIndex::fetchAssets(const FetchOptions& options) const {
    // `m_assets` is already in default order, so no default sort is needed; album members below
    // are likewise sorted.
    return filter(m_assets, options, false);
}

std::vector<AssetPtr> LibraryIndex::fetchAssetsInCollection(const std::string& collectionId,
                                                            const FetchOptions& options) const {
    const Album* album = albumWithIdentifier(collectionId);
    if (!album) return {};
    return filter(album->members, options, false);
}

std::vector<AssetPtr> LibraryIndex::fetchAssetsWithIdentifiers(const std::vector<std::string>& ids,
                                                               const FetchOptions& options) const {
    std::vector<AssetPtr> found;
    std::set<std::string> seen;
    for (const auto& id : ids) {
        auto a = assetWithIdentifier(id);
        if (a && seen.insert(id).second) found.push_back(a);
    }
    // Explicitly asked-for hidden assets are answered.
    FetchOptions o = options;
    o.includeHiddenAssets = true;
    // The candidates stand in the order of `ids`, hence the request for a default sort. The caller
    // gets library order, not the order asked in.
    return filter(found, o, true);
}

std::vector<AssetCollectionPtr> LibraryIndex::fetchCollections(AssetCollectionType type,
                                                               AssetCollectionSubtype subtype,
                                                               const FetchOptions& options) const {
    std::vector<AssetCollectionPtr> out;
    if (!m_allowed) return out;
    // For smart albums, SmartAlbumGeneric lists all four, while SmartAlbumFavorites lists just
    // that one.
    const bool all =
        subtype == AssetCollectionSubtype::Any || subtype == AssetCollectionSubtype::AlbumRegular ||
        (type == AssetCollectionType::SmartAlbum && subtype == AssetCollectionSubtype::SmartAlbumGeneric);
    const auto& list = type == AssetCollectionType::SmartAlbum ? m_smartAlbums : m_userAlbums;
    for (const auto& a : list) {
        if (!all && a.collection->assetCollectionSubtype() != subtype) continue;
        if (options.collectionPredicate && !options.collectionPredicate(*a.collection)) continue;
        out.push_back(a.collection);
    }
    if (options.fetchLimit > 0 && out.size() > options.fetchLimit) out.resize(options.fetchLimit);
    return out;
}

std::vector<AssetCollectionPtr>
LibraryIndex::fetchCollectionsWithIdentifiers(const std::vector<std::string>& ids,
                                              const FetchOptions& options) const {
    std::vector<AssetCollectionPtr> out;
    if (!m_allowed) return out;
    // Unlike the asset lookup, results keep the order of `ids`; unknown identifiers are skipped.
    for (const auto& id : ids) {
        auto c = collectionWithIdentifier(id);
        if (!c) continue;
        if (options.collectionPredicate && !options.collectionPredicate(*c)) continue;
        out.push_back(c);
    }
    return out;
}

} // namespace platform::photos
