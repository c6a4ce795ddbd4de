#pragma once
// A snapshot of the library folder: every asset, the user albums (subfolders) and the
// smart albums with their members, and which assets the current access lets apps see.
// Fetches are answered from a snapshot; a scan makes a new one, never changes an old one.

#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::photos {

class LibraryIndex {
public:
    struct Album {
        AssetCollectionPtr collection;
        std::vector<AssetPtr> members; // default order, hidden assets excluded
    };

    // `assets` in any order; `albumMembers[i]` are the identifiers of `albums[i]`.
    LibraryIndex(std::vector<AssetPtr> assets,
                 std::vector<std::pair<AssetCollection::Properties, std::vector<std::string>>> albums,
                 double recentlyAddedSince);

    // What the scan that made the snapshot could not read, so that those who show the library
    // can say photos are missing.
    struct ScanGaps {
        std::size_t cutAtEntries = 0;               // the walk stopped at this bound (0: it did not)
        std::vector<std::string> unreadableFolders; // by their path in the library ("" the library itself)
        bool any() const { return cutAtEntries > 0 || !unreadableFolders.empty(); }
    };
    const ScanGaps& scanGaps() const { return m_scanGaps; }
    void setScanGaps(ScanGaps gaps) { m_scanGaps = std::move(gaps); }

    // The same snapshot seen through another access: without access nothing is visible;
    // with access, `visible` limits the assets (nullopt: all of them).
    std::shared_ptr<LibraryIndex> withAccess(bool allowed,
                                             std::optional<std::set<std::string>> visible) const;
    bool accessAllowed() const { return m_allowed; }

    const std::vector<AssetPtr>& assets() const { return m_assets; }
    AssetPtr assetWithIdentifier(const std::string& id) const;
    AssetCollectionPtr collectionWithIdentifier(const std::string& id) const;
    const std::vector<Album>& userAlbums() const { return m_userAlbums; }
    const std::vector<Album>& smartAlbums() const { return m_smartAlbums; }
    const Album* albumWithIdentifier(const std::string& id) const;
    bool isVisible(const Asset& asset) const {
        return m_allowed && (!m_visible || m_visible->count(asset.localIdentifier()) > 0);
    }
    const std::optional<std::set<std::string>>& visibility() const { return m_visible; }

    // Fetches (visibility applied).
    std::vector<AssetPtr> fetchAssets(const FetchOptions& options) const;
    std::vector<AssetPtr> fetchAssetsInCollection(const std::string& collectionId,
                                                  const FetchOptions& options) const;
    std::vector<AssetPtr> fetchAssetsWithIdentifiers(const std::vector<std::string>& ids,
                                                     const FetchOptions& options) const;
    std::vector<AssetCollectionPtr> fetchCollections(AssetCollectionType type, AssetCollectionSubtype subtype,
                                                     const FetchOptions& options) const;
    std::vector<AssetCollectionPtr> fetchCollectionsWithIdentifiers(const std::vector<std::string>& ids,
                                                                    const FetchOptions& options) const;

    // Applies filters, sorting and the limit of `options` to `in` (kept in its order by default).
    std::vector<AssetPtr> filter(const std::vector<AssetPtr>& in, const FetchOptions& options,
                                 bool sortDefault) const;

    // Localised smart-album titles; hosts may replace them (e.g. for another language).
    static std::string smartAlbumTitle(AssetCollectionSubtype subtype);
    static void setSmartAlbumTitle(AssetCollectionSubtype subtype, const std::string& title);

private:
    LibraryIndex() = default;
    void buildSmartAlbums(double recentlyAddedSince);

    std::vector<AssetPtr> m_assets; // default order
    std::unordered_map<std::string, AssetPtr> m_byId;
    std::vector<Album> m_userAlbums;
    std::vector<Album> m_smartAlbums;
    std::optional<std::set<std::string>> m_visible;
    bool m_allowed = true;
    ScanGaps m_scanGaps;
};

} // namespace platform::photos
