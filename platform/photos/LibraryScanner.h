#pragma once
// Reads the library folder into a snapshot.
//
// Layout of a library root:
//   <root>/<file>                 assets of the library that belong to no user album
//   <root>/<folder>/.../<file>    photos at any depth; every folder that holds photos is a
//                                 user album named by its path in the library ("Holidays",
//                                 "Holidays/2019"), and every folder directly in the root is
//                                 one even while empty (an album the app made is a folder)
//   <album>/.album.json           {"members": ["other/relative/path.jpg", ...]}: assets kept
//                                 elsewhere that were added to this album
//   <root>/.Hidden/<file>         hidden assets (fetched only when asked for)
//   <root>/.RecentlyDeleted/      deleted assets; never listed
//   <root>/.favorites.json        ["relative/path.jpg", ...]
//   <...>/<name>.cloud.json       marks <name> as cloud-only (CloudSidecar)
// Names starting with "." are otherwise ignored. In a library the user chose, links to folders
// and to files are followed, each folder read once (a link back up, or a loop of links, adds
// nothing), and a photo reached both as itself and through a link is listed once, as itself;
// in the sandbox's own library, which must never read outside its folder, links are skipped.
// The walk reads at most a bound of folder entries (kMaxEntries), nearer folders first and each
// folder's entries by name: past that the rest of the tree is not listed, and the log says so. A
// folder that cannot be read is skipped, with a log line; both gaps go with the snapshot
// (LibraryIndex::scanGaps) so the picker can say that photos are missing. Probing
// results are cached by path, size and time; files are probed on a few threads at once.

#include "platform/photos/AssetProbe.h"
#include "platform/photos/LibraryIndex.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::photos {

class LibraryScanner {
public:
    static constexpr const char* kHiddenFolder = ".Hidden";
    static constexpr const char* kDeletedFolder = ".RecentlyDeleted";
    static constexpr const char* kAlbumManifest = ".album.json";
    static constexpr const char* kFavoritesFile = ".favorites.json";
    static constexpr double kRecentlyAddedDays = 30;
    // Folder entries (files and folders alike) one scan reads at most.
    static constexpr std::size_t kMaxEntries = 200'000;

    // `maxEntries`: folder entries one scan reads at most (tests try small bounds).
    explicit LibraryScanner(std::size_t maxEntries = kMaxEntries) : m_maxEntries(maxEntries) {}
    // For the scans after this one (not while one runs).
    void setMaxEntries(std::size_t maxEntries) { m_maxEntries = maxEntries; }

    // A full snapshot of `root` (an empty library when the folder is missing); links in it
    // are followed only when `followLinks`.
    std::shared_ptr<LibraryIndex> scan(const std::filesystem::path& root, bool followLinks = true);

    static foundation::Date fileDate(const std::filesystem::file_time_type& t);
    // "a/b.jpg" from root and file.
    static std::string relativePath(const std::filesystem::path& root, const std::filesystem::path& file);

    // Whether the last scan stopped at its bound.
    bool lastScanWasCut();

private:
    struct CacheEntry {
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
        std::optional<AssetFacts> facts;
    };
    struct Folder;
    // `unreadable`: the folders (by their path in the library) that could not be read through.
    std::vector<Folder> walk(const std::filesystem::path& root, bool followLinks, bool& cut,
                             std::vector<std::string>& unreadable);
    void listFolder(const std::filesystem::path& root, const Folder& folder,
                    const std::set<std::string>& favorites, const std::set<std::string>& claimed,
                    std::set<std::string>& linkedKeys,
                    const std::unordered_map<std::string, std::optional<AssetFacts>>& probed,
                    std::vector<AssetPtr>& out, std::vector<std::string>* memberIds);
    std::optional<AssetFacts> probeCached(const std::filesystem::path& file);

    std::mutex m_mutex;
    std::unordered_map<std::string, CacheEntry> m_cache;
    std::set<std::string> m_seen; // files probed during the current scan
    std::size_t m_maxEntries;
    bool m_cut = false;
    std::set<std::string> m_unreadable; // folders the last scan could not read (each logged once)
};

} // namespace platform::photos
