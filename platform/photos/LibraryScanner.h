#pragma once
// Reads the library folder into a snapshot.
//
// Layout of a library root:
//   <root>/<file>                 assets of the library that belong to no user album
//   <root>/<Album>/<file>         a user album per subfolder (files directly inside)
//   <root>/<Album>/.album.json    {"members": ["other/relative/path.jpg", ...]}: assets kept
//                                 elsewhere that were added to this album
//   <root>/.Hidden/<file>         hidden assets (fetched only when asked for)
//   <root>/.RecentlyDeleted/      deleted assets; never listed
//   <root>/.favorites.json        ["relative/path.jpg", ...]
//   <...>/<name>.cloud.json       marks <name> as cloud-only (CloudSidecar)
// Names starting with "." are otherwise ignored, and so are symbolic links: the library
// never reads outside its folder. Probing results are cached by path, size and time.

#include "platform/photos/AssetProbe.h"
#include "platform/photos/LibraryIndex.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace platform::photos {

class LibraryScanner {
public:
    static constexpr const char* kHiddenFolder = ".Hidden";
    static constexpr const char* kDeletedFolder = ".RecentlyDeleted";
    static constexpr const char* kAlbumManifest = ".album.json";
    static constexpr const char* kFavoritesFile = ".favorites.json";
    static constexpr double kRecentlyAddedDays = 30;

    // A full snapshot of `root` (an empty library when the folder is missing).
    std::shared_ptr<LibraryIndex> scan(const std::filesystem::path& root);

    static foundation::Date fileDate(const std::filesystem::file_time_type& t);
    // "a/b.jpg" from root and file.
    static std::string relativePath(const std::filesystem::path& root, const std::filesystem::path& file);

private:
    struct CacheEntry {
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
        std::optional<AssetFacts> facts;
    };
    void scanFolder(const std::filesystem::path& root, const std::filesystem::path& folder, bool hidden,
                    const std::set<std::string>& favorites, std::vector<AssetPtr>& out,
                    std::vector<std::string>* memberIds);
    std::optional<AssetFacts> probeCached(const std::filesystem::path& file);

    std::mutex m_mutex;
    std::unordered_map<std::string, CacheEntry> m_cache;
    std::set<std::string> m_seen; // files probed during the current scan
};

} // namespace platform::photos
