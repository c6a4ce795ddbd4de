#include "platform/photos/LibraryScanner.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"
#include "platform/photos/CloudSidecar.h"
#include "platform/photos/LocalIdentifier.h"

#include <algorithm>
#include <chrono>
#include <set>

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

void LibraryScanner::scanFolder(const fs::path& root, const fs::path& folder, bool hidden,
                                const std::set<std::string>& favorites, std::vector<AssetPtr>& out,
                                std::vector<std::string>* memberIds) {
    std::error_code ec;
    std::set<std::string> names;      // regular files
    std::set<std::string> cloudNames; // asset names with a sidecar
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isListedName(name)) continue;
        std::error_code sec;
        if (!fs::is_regular_file(it->symlink_status(sec))) continue;
        if (CloudSidecar::isSidecarName(name))
            cloudNames.insert(CloudSidecar::assetNameFor(name));
        else
            names.insert(name);
    }
    std::set<std::string> all = names;
    all.insert(cloudNames.begin(), cloudNames.end());
    for (const auto& name : all) {
        const fs::path file = folder / name;
        const std::string rel = relativePath(root, file);
        Asset::Properties p;
        p.relativePath = rel;
        p.localIdentifier = LocalIdentifier::forAsset(rel);
        p.filePath = file;
        p.hidden = hidden;
        p.favorite = favorites.count(rel) > 0;
        std::optional<CloudSidecar> cloud;
        if (cloudNames.count(name)) {
            std::string error;
            cloud = CloudSidecar::read(CloudSidecar::sidecarPathFor(file), &error);
            if (!cloud) log::warning("photos: ignoring a cloud marker that cannot be read");
        }
        const bool present = names.count(name) > 0;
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
                if (auto facts = probeCached(file)) {
                    p.mediaType = facts->mediaType;
                    p.pixelWidth = facts->pixelWidth;
                    p.pixelHeight = facts->pixelHeight;
                    p.duration = facts->duration;
                }
        } else {
            if (!present) continue;
            auto facts = probeCached(file);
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

std::shared_ptr<LibraryIndex> LibraryScanner::scan(const fs::path& root) {
    std::vector<AssetPtr> assets;
    std::vector<std::pair<AssetCollection::Properties, std::vector<std::string>>> albums;
    {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
        std::set<std::string> favorites;
        for (auto& f : readStringList(root / kFavoritesFile, nullptr))
            favorites.insert(f);
        scanFolder(root, root, false, favorites, assets, nullptr);
        if (fs::is_directory(fs::symlink_status(root / kHiddenFolder, ec)))
            scanFolder(root, root / kHiddenFolder, true, favorites, assets, nullptr);
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code sec;
            if (!isListedName(name) || !fs::is_directory(it->symlink_status(sec))) continue;
            AssetCollection::Properties props;
            props.folderName = name;
            props.localizedTitle = name;
            props.localIdentifier = LocalIdentifier::forAlbum(name);
            props.type = AssetCollectionType::Album;
            props.subtype = AssetCollectionSubtype::AlbumRegular;
            std::vector<std::string> ids;
            scanFolder(root, it->path(), false, favorites, assets, &ids);
            for (const auto& rel : readStringList(it->path() / kAlbumManifest, "members"))
                ids.push_back(LocalIdentifier::forAsset(rel));
            albums.emplace_back(std::move(props), std::move(ids));
        }
    }
    {
        // Forget files that are gone, so the cache does not outgrow the library.
        std::lock_guard lock(m_mutex);
        std::erase_if(m_cache, [&](const auto& entry) { return !m_seen.count(entry.first); });
    }
    const double since = WallClock::now().secondsSince1970 - kRecentlyAddedDays * 86400.0;
    return std::make_shared<LibraryIndex>(std::move(assets), std::move(albums), since);
}

} // namespace platform::photos
