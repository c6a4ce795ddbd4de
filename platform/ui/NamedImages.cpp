#include "platform/ui/NamedImages.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/VectorImage.h"
#include "platform/ui/ImageNameRegistry.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

struct NamedImageCacheEntry {
    std::filesystem::file_time_type modified;
    std::uintmax_t bytes = 0;
    graphics::ImagePtr image;
};

std::mutex g_namedImageMutex;
std::map<std::pair<std::string, double>, NamedImageCacheEntry> g_namedImageCache;
// Decodes under way, by the same key: a second asker (the screen that needs the picture
// while a prefetch decodes it) waits for that decode instead of doing it again.
std::map<std::pair<std::string, double>, std::shared_future<graphics::ImagePtr>> g_namedImagesDecoding;

// One candidate file for a name: its file name and the scale its pixels are drawn for
// (0 for a vector document, drawn at the caller's scale).
struct NamedImageCandidate {
    std::string fileName;
    double scale;
};

// Where each file name first occurs in a bundle, in the bundle's own search order. Kept per
// bundle folder and rebuilt when any folder of the tree changed (a file added, removed or
// renamed changes its folder's time), so a lookup costs a few stat calls, not a walk.
struct NamedImageBundleIndex {
    std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> folders;
    std::map<std::string, std::string> firstPathByName;
};
std::map<std::string, std::shared_ptr<const NamedImageBundleIndex>> g_namedImageBundleIndexes;

bool namedImageIndexCurrent(const NamedImageBundleIndex& index) {
    for (const auto& [folder, time] : index.folders) {
        std::error_code ec;
        auto now = std::filesystem::last_write_time(folder, ec);
        if (ec || now != time) return false;
    }
    return !index.folders.empty();
}

// One walk of the bundle. Each folder's time is read before its entries are listed: a
// change in between makes the index look stale next time rather than current.
NamedImageBundleIndex buildNamedImageIndex(const foundation::Bundle& bundle) {
    NamedImageBundleIndex index;
    bool rootReadable = true;
    const auto files = bundle.pathsOfAllResources([&](const std::filesystem::path& folder) {
        std::error_code ec;
        auto time = std::filesystem::last_write_time(folder, ec);
        if (!ec)
            index.folders.emplace_back(folder, time);
        else if (index.folders.empty())
            rootReadable = false;
    });
    if (!rootReadable) return {};
    for (const auto& p : files)
        index.firstPathByName.emplace(std::filesystem::path(p).filename().string(), p);
    return index;
}

// Where each of `fileNames` first occurs in the bundle (empty when nowhere). An index found
// stale is rebuilt outside the lock, so other threads' lookups of cached images do not wait
// on a walk of the bundle.
std::vector<std::string> namedImagePaths(const foundation::Bundle& bundle,
                                         const std::vector<std::string>& fileNames) {
    const std::string key = bundle.bundlePath().string();
    std::shared_ptr<const NamedImageBundleIndex> index;
    {
        std::lock_guard lock(g_namedImageMutex);
        auto it = g_namedImageBundleIndexes.find(key);
        if (it != g_namedImageBundleIndexes.end()) index = it->second;
    }
    if (!index || !namedImageIndexCurrent(*index)) {
        index = std::make_shared<const NamedImageBundleIndex>(buildNamedImageIndex(bundle));
        std::lock_guard lock(g_namedImageMutex);
        g_namedImageBundleIndexes[key] = index;
    }
    std::vector<std::string> out;
    for (const auto& name : fileNames) {
        auto found = index->firstPathByName.find(name);
        out.push_back(found == index->firstPathByName.end() ? std::string() : found->second);
    }
    return out;
}

std::vector<NamedImageCandidate> namedImageCandidates(const std::string& name, double screenScale) {
    std::vector<NamedImageCandidate> out{{name + ".svg", 0}};
    std::array<int, 3> order{1, 2, 3};
    // Nearest the screen's scale first; ties go to the sharper file.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        double da = std::abs(a - screenScale), db = std::abs(b - screenScale);
        return da != db ? da < db : a > b;
    });
    for (int s : order)
        for (const char* ext : {".png", ".jpg"})
            out.push_back({(s == 1 ? name : name + "@" + std::to_string(s) + "x") + ext, double(s)});
    if (std::filesystem::path(name).has_extension()) out.push_back({name, 1});
    return out;
}

graphics::ImagePtr decodeNamedImage(const std::string& path, double fileScale, double screenScale) {
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return nullptr;
    auto bytesOnDisk = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    std::pair<std::string, double> key{path, fileScale > 0 ? fileScale : screenScale};
    std::promise<graphics::ImagePtr> decoding;
    {
        std::unique_lock lock(g_namedImageMutex);
        auto it = g_namedImageCache.find(key);
        if (it != g_namedImageCache.end() && it->second.modified == modified &&
            it->second.bytes == bytesOnDisk)
            return it->second.image;
        auto running = g_namedImagesDecoding.find(key);
        if (running != g_namedImagesDecoding.end()) {
            auto result = running->second;
            lock.unlock();
            return result.get();
        }
        g_namedImagesDecoding.emplace(key, decoding.get_future().share());
    }
    graphics::ImagePtr image;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (graphics::ImageCodec::readFile(path, bytes, error)) {
        graphics::DecodeResult decoded;
        if (graphics::VectorImage::looksLikeSvg(bytes.data(), bytes.size()))
            decoded = graphics::VectorImage::render(bytes.data(), bytes.size(), key.second);
        else
            decoded = graphics::ImageCodec::decode(bytes, fileScale > 0 ? fileScale : 1.0);
        if (decoded)
            image = decoded.image;
        else
            foundation::log::error("Image file unreadable: " + path + " (" + decoded.error + ")");
    }
    {
        std::lock_guard lock(g_namedImageMutex);
        if (image) g_namedImageCache[key] = {modified, bytesOnDisk, image};
        g_namedImagesDecoding.erase(key);
    }
    decoding.set_value(image);
    return image;
}

} // namespace

graphics::ImagePtr NamedImages::imageNamed(const std::string& name, const foundation::Bundle& bundle) {
    return imageNamed(name, bundle, Screen::main().scale());
}

graphics::ImagePtr NamedImages::imageNamed(const std::string& name, const foundation::Bundle& bundle,
                                           double scale) {
    // No name asks for no image (an optional picture left unset).
    if (name.empty()) return nullptr;
    if (!(scale > 0)) scale = 1;
    auto candidates = namedImageCandidates(name, scale);
    std::vector<std::string> paths(candidates.size());
    if (name.find('/') != std::string::npos) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            paths[i] = bundle.pathForResource(candidates[i].fileName, "");
    } else {
        // The first file of each name wins, in the bundle's own stable order.
        std::vector<std::string> fileNames;
        for (const auto& c : candidates)
            fileNames.push_back(c.fileName);
        paths = namedImagePaths(bundle, fileNames);
    }
    graphics::ImagePtr image;
    for (std::size_t i = 0; i < candidates.size() && !image; ++i)
        if (!paths[i].empty()) image = decodeNamedImage(paths[i], candidates[i].scale, scale);
    std::string bundlePath = bundle.bundlePath().string();
    if (ImageNameRegistry::shared().record(name, bundlePath, image != nullptr))
        foundation::log::error("Missing image \"" + name + "\" in " + bundlePath);
    return image;
}

void NamedImages::prefetch(const std::vector<std::string>& names) {
    const double scale = Screen::main().scale();
    for (const auto& name : names)
        foundation::dispatch::global(foundation::dispatch::Priority::Background).async([name, scale] {
            (void)imageNamed(name, foundation::Bundle::main(), scale);
        });
}

void NamedImages::clearCache() {
    std::lock_guard lock(g_namedImageMutex);
    g_namedImageCache.clear();
    g_namedImageBundleIndexes.clear();
}

} // namespace platform::ui
