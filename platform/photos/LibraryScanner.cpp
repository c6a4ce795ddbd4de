#include "platform/photos/LibraryScanner.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WallClock.h"
#include "platform/photos/CloudSidecar.h"
#include "platform/photos/LocalIdentifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <set>
#include <thread>

#include <sys/stat.h>

namespace platform::photos {

namespace fs = std::filesystem;
using namespace platform::foundation;

namespace {

constexpr std::uintmax_t kMaxListFileBytes = 4 * 1024 * 1024;

std::vector<std::string> readStringList(const fs::path& file, const char* key) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)) || fs::file_size(file, ec) > kMaxListFileBytes)
        return {};
    auto bytes = Sandbox::readFile(file);
    if (!bytes) return {};
    auto json = Json::parse(*bytes);
    if (!json) {
        log::warning("photos: ignoring an unreadable list file in the library");
        return {};
    }
    const Value& list = key ? (*json)[key] : *json;
    std::vector<std::string> out;
    if (const Array* a = list.asArray())
        for (const auto& v : *a)
            if (v.isString()) out.push_back(v.toString());
    return out;
}

bool isListedName(const std::string& name) {
    return !name.empty() && name[0] != '.';
}

} // namespace

Date LibraryScanner::fileDate(const fs::file_time_type& t) {
    auto sys = std::chrono::file_clock::to_sys(t);
    return Date{std::chrono::duration<double>(sys.time_since_epoch()).count()};
}

std::string LibraryScanner::relativePath(const fs::path& root, const fs::path& file) {
    return file.lexically_relative(root).generic_string();
}

std::optional<AssetFacts> LibraryScanner::probeCached(const fs::path& file) {
    const std::string key = file.string();
    {
        std::lock_guard lock(m_mutex);
        m_seen.insert(key);
    }
    std::error_code ec;
    auto mtime = fs::last_write_time(file, ec);
    auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end() && it->second.mtime == mtime && it->second.size == size)
            return it->second.facts;
    }
    auto facts = AssetProbe::probe(file);
    std::lock_guard lock(m_mutex);
    m_cache[key] = CacheEntry{mtime, size, facts};
    return facts;
}

// One folder as the walk read it.
struct LibraryScanner::Folder {
    fs::path path;   // root / rel, through any links on the way
    std::string rel; // "" for the root
    bool hidden = false;
    std::string canonical;            // the folder's own path, links resolved
    std::set<std::string> names;      // files (not sidecars), links to files among them
    std::set<std::string> linked;     // those of `names` that are links
    std::set<std::string> cloudNames; // asset names with a sidecar
};

namespace {

// A folder's identity, whichever path reaches it.
struct LibraryFolderId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const LibraryFolderId&) const = default;
};

std::optional<LibraryFolderId> libraryFolderId(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return LibraryFolderId{st.st_dev, st.st_ino};
}

// A file as itself: its folder's own path and its name, or a link's target.
std::string libraryFileKey(const std::string& canonicalFolder, const fs::path& file, const std::string& name,
                           bool link) {
    if (!link) return canonicalFolder + "/" + name;
    std::error_code ec;
    const fs::path target = fs::canonical(file, ec);
    return ec ? file.string() : target.string();
}

constexpr std::size_t kProbeThreads = 4;
// Folder entries read, or files probed, between two looks at whether the app is ending.
constexpr std::size_t kEntriesBetweenStopChecks = 256;
// Fewer files than this are probed on the scanning thread alone.
constexpr std::size_t kProbesPerThread = 32;

} // namespace

std::vector<LibraryScanner::Folder> LibraryScanner::walk(const fs::path& root, bool followLinks, bool& cut,
                                                         std::vector<std::string>& unreadable) {
    std::vector<Folder> out;
    std::set<LibraryFolderId> visited;
    // Folders reached through links wait until every folder of the tree itself was read, so
    // what lies inside the library is named by its own path.
    std::deque<std::pair<std::string, bool>> direct{{"", false}}, viaLinks;
    std::size_t entries = 0;
    cut = false;
    while (!cut && (!direct.empty() || !viaLinks.empty())) {
        if (foundation::Shutdown::requested()) return {};
        auto& from = direct.empty() ? viaLinks : direct;
        auto [rel, hidden] = std::move(from.front());
        from.pop_front();
        Folder folder;
        folder.rel = rel;
        folder.hidden = hidden;
        folder.path = rel.empty() ? root : root / rel;
        const auto id = libraryFolderId(folder.path);
        if (!id || !visited.insert(*id).second) continue;
        std::error_code ec;
        folder.canonical = fs::canonical(folder.path, ec).string();
        if (ec) folder.canonical = folder.path.string();
        // Of a folder that does not fit in what is left of the bound, the entries first by name
        // are kept, not the first the file system hands out (its order is its own), so a cut
        // tree is cut the same way every time. That folder is read to its end, but only the
        // names kept are held, and the walk stops after it. Nearer folders are read first.
        const std::size_t room = m_maxEntries - entries;
        std::set<std::string> kept;
        std::size_t read = 0;
        for (fs::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec)) {
            if (++read % kEntriesBetweenStopChecks == 0 && foundation::Shutdown::requested()) return {};
            kept.insert(it->path().filename().string());
            if (kept.size() > room) {
                kept.erase(std::prev(kept.end()));
                cut = true;
                if (room == 0) break;
            }
        }
        if (ec) unreadable.push_back(rel);
        const std::vector<std::string> names(kept.begin(), kept.end());
        entries += names.size();
        for (const auto& name : names) {
            const fs::path entry = folder.path / name;
            std::error_code sec;
            const auto linkStatus = fs::symlink_status(entry, sec);
            if (!isListedName(name)) {
                // The hidden album is read as it is: its own files only.
                if (rel.empty() && name == kHiddenFolder && fs::is_directory(linkStatus))
                    direct.emplace_back(name, true);
                continue;
            }
            const bool link = fs::is_symlink(linkStatus);
            if (link && !followLinks) continue;
            const auto status = link ? fs::status(entry, sec) : linkStatus;
            if (fs::is_directory(status)) {
                if (!hidden)
                    (link ? viaLinks : direct).emplace_back(rel.empty() ? name : rel + "/" + name, false);
            } else if (fs::is_regular_file(status)) {
                if (CloudSidecar::isSidecarName(name)) {
                    folder.cloudNames.insert(CloudSidecar::assetNameFor(name));
                } else {
                    folder.names.insert(name);
                    if (link) folder.linked.insert(name);
                }
            }
        }
        out.push_back(std::move(folder));
    }
    return out;
}

void LibraryScanner::listFolder(const fs::path& root, const Folder& folder,
                                const std::set<std::string>& favorites, const std::set<std::string>& claimed,
                                std::set<std::string>& linkedKeys,
                                const std::unordered_map<std::string, std::optional<AssetFacts>>& probed,
                                std::vector<AssetPtr>& out, std::vector<std::string>* memberIds) {
    std::error_code ec;
    std::set<std::string> all = folder.names;
    all.insert(folder.cloudNames.begin(), folder.cloudNames.end());
    for (const auto& name : all) {
        const fs::path file = folder.path / name;
        bool present = folder.names.count(name) > 0;
        if (present && folder.linked.count(name)) {
            // A link to a photo listed as itself, or reached by an earlier link, adds nothing.
            const std::string key = libraryFileKey(folder.canonical, file, name, true);
            if (claimed.count(key) || !linkedKeys.insert(key).second) {
                if (!folder.cloudNames.count(name)) continue;
                present = false;
            }
        }
        const std::string rel = relativePath(root, file);
        Asset::Properties p;
        p.relativePath = rel;
        p.localIdentifier = LocalIdentifier::forAsset(rel);
        p.filePath = file;
        p.hidden = folder.hidden;
        p.favorite = favorites.count(rel) > 0;
        auto factsOf = [&]() -> std::optional<AssetFacts> {
            auto it = probed.find(file.string());
            return it == probed.end() ? probeCached(file) : it->second;
        };
        std::optional<CloudSidecar> cloud;
        if (folder.cloudNames.count(name)) {
            std::string error;
            cloud = CloudSidecar::read(CloudSidecar::sidecarPathFor(file), &error);
            if (!cloud) log::warning("photos: ignoring a cloud marker that cannot be read");
        }
        if (cloud) {
            p.cloudOnly = true;
            p.cloudURL = cloud->url;
            p.cloudFailAfter = cloud->failAfter;
            p.mediaType = AssetProbe::isVideoFileName(file) ? MediaType::Video : MediaType::Image;
            p.pixelWidth = cloud->width;
            p.pixelHeight = cloud->height;
            p.duration = cloud->duration;
            auto mtime = fs::last_write_time(CloudSidecar::sidecarPathFor(file), ec);
            p.modificationDate = ec ? WallClock::now() : fileDate(mtime);
            p.creationDate = cloud->creationDate ? Date{*cloud->creationDate} : p.modificationDate;
            // A partial or stale local copy under a cloud marker still tells its facts.
            if (present)
                if (auto facts = factsOf()) {
                    p.mediaType = facts->mediaType;
                    p.pixelWidth = facts->pixelWidth;
                    p.pixelHeight = facts->pixelHeight;
                    p.duration = facts->duration;
                }
        } else {
            if (!present) continue;
            auto facts = factsOf();
            // A file named as a photo that is none this library reads (text in a ".jpg", an
            // empty ".jpg", a format without a decoder here) is listed as a photo that cannot
            // be opened: picking it says it is not supported, where dropping it would leave
            // the user wondering where it went. Other files (notes.txt) are not photos.
            if (!facts && !AssetProbe::isPhotoFileName(file)) continue;
            if (!facts) {
                facts.emplace();
                facts->mediaType = MediaType::Image;
            }
            p.mediaType = facts->mediaType;
            p.pixelWidth = facts->pixelWidth;
            p.pixelHeight = facts->pixelHeight;
            p.duration = facts->duration;
            auto mtime = fs::last_write_time(file, ec);
            p.modificationDate = ec ? Date{} : fileDate(mtime);
            p.creationDate = facts->captureDate ? Date{*facts->captureDate} : p.modificationDate;
            p.fileSize = fs::file_size(file, ec);
        }
        if (memberIds) memberIds->push_back(p.localIdentifier);
        out.push_back(std::make_shared<Asset>(std::move(p)));
    }
}

bool LibraryScanner::lastScanWasCut() {
    std::lock_guard lock(m_mutex);
    return m_cut;
}

std::shared_ptr<LibraryIndex> LibraryScanner::scan(const fs::path& root, bool followLinks) {
    std::vector<AssetPtr> assets;
    std::vector<std::pair<AssetCollection::Properties, std::vector<std::string>>> albums;
    // A scan cut short as the app ends: an empty snapshot, which the library does not keep.
    auto stopped = [] {
        return std::make_shared<LibraryIndex>(std::vector<AssetPtr>{}, decltype(albums){}, 0.0);
    };
    {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }
    std::error_code ec;
    bool cut = false;
    std::vector<std::string> unreadable;
    if (fs::is_directory(root, ec)) {
        std::set<std::string> favorites;
        for (auto& f : readStringList(root / kFavoritesFile, nullptr))
            favorites.insert(f);
        const std::vector<Folder> folders = walk(root, followLinks, cut, unreadable);
        if (foundation::Shutdown::requested()) return stopped();

        // Every file is probed before the listing, on a few threads at once: reading the
        // headers of a large library is most of its scan.
        std::vector<fs::path> files;
        std::set<std::string> claimed; // files listed as themselves
        for (const auto& folder : folders)
            for (const auto& name : folder.names) {
                files.push_back(folder.path / name);
                if (!folder.linked.count(name))
                    claimed.insert(libraryFileKey(folder.canonical, folder.path / name, name, false));
            }
        std::vector<std::optional<AssetFacts>> facts(files.size());
        std::atomic<std::size_t> next{0};
        auto probeSome = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
                if (i % kEntriesBetweenStopChecks == 0 && foundation::Shutdown::requested()) return;
                facts[i] = probeCached(files[i]);
            }
        };
        const std::size_t helpers = std::min<std::size_t>(kProbeThreads - 1, files.size() / kProbesPerThread);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < helpers; ++t)
            threads.emplace_back(probeSome);
        probeSome();
        for (auto& t : threads)
            t.join();
        // The app is ending: what was read is of no use to anyone, and nothing more is read.
        if (foundation::Shutdown::requested()) return stopped();
        std::unordered_map<std::string, std::optional<AssetFacts>> probed;
        probed.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            probed.emplace(files[i].string(), std::move(facts[i]));

        std::set<std::string> linkedKeys;
        for (const auto& folder : folders) {
            if (foundation::Shutdown::requested()) return stopped();
            const bool album = !folder.rel.empty() && !folder.hidden;
            std::vector<std::string> ids;
            const std::size_t before = assets.size();
            listFolder(root, folder, favorites, claimed, linkedKeys, probed, assets, album ? &ids : nullptr);
            if (!album) continue;
            for (const auto& rel : readStringList(folder.path / kAlbumManifest, "members"))
                ids.push_back(LocalIdentifier::forAsset(rel));
            // A folder in the root is an album even while empty (the app makes an album as a
            // folder); a deeper one is when it holds photos.
            const bool topLevel = folder.rel.find('/') == std::string::npos;
            if (!topLevel && ids.empty() && assets.size() == before) continue;
            AssetCollection::Properties props;
            props.folderName = folder.rel;
            props.localizedTitle = folder.rel;
            props.localIdentifier = LocalIdentifier::forAlbum(folder.rel);
            props.type = AssetCollectionType::Album;
            props.subtype = AssetCollectionSubtype::AlbumRegular;
            albums.emplace_back(std::move(props), std::move(ids));
        }
    }
    {
        // Forget files that are gone, so the cache does not outgrow the library.
        std::lock_guard lock(m_mutex);
        std::erase_if(m_cache, [&](const auto& entry) { return !m_seen.count(entry.first); });
        // Said once, not at every rescan of the same tree.
        if (cut && !m_cut)
            log::warning("photos: the photo library holds more than " + std::to_string(m_maxEntries) +
                         " files and folders; only the photos among the first " +
                         std::to_string(m_maxEntries) + " read (nearer folders first) are listed");
        m_cut = cut;
        // Each unreadable folder is said once too, until it has been read again.
        std::set<std::string> unreadableNow(unreadable.begin(), unreadable.end());
        for (const auto& rel : unreadableNow)
            if (!m_unreadable.count(rel))
                log::warning("photos: a folder of the photo library cannot be read (" +
                             (rel.empty() ? std::string("the library's own folder") : "\"" + rel + "\"") +
                             "); the photos in it are not listed");
        m_unreadable = std::move(unreadableNow);
    }
    const double since = WallClock::now().secondsSince1970 - kRecentlyAddedDays * 86400.0;
    auto index = std::make_shared<LibraryIndex>(std::move(assets), std::move(albums), since);
    LibraryIndex::ScanGaps gaps;
    gaps.cutAtEntries = cut ? m_maxEntries : 0;
    gaps.unreadableFolders = std::move(unreadable);
    index->setScanGaps(std::move(gaps));
    return index;
}

} // namespace platform::photos
