#include "ui/ImageEffects.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/VectorImage.h"
#include "platform/ui/Screen.h"
#include "ui/ImageNameRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace tintora {

using platform::graphics::BezierPath;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::ImageUtils;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

struct NamedImageCacheEntry {
    std::filesystem::file_time_type modified;
    std::uintmax_t bytes = 0;
    ImageEffects::ImagePtr image;
};

std::mutex g_namedImageMutex;
std::map<std::pair<std::string, double>, NamedImageCacheEntry> g_namedImageCache;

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
std::map<std::string, NamedImageBundleIndex> g_namedImageBundleIndexes;

bool namedImageIndexCurrent(const NamedImageBundleIndex& index) {
    for (const auto& [folder, time] : index.folders) {
        std::error_code ec;
        auto now = std::filesystem::last_write_time(folder, ec);
        if (ec || now != time) return false;
    }
    return !index.folders.empty();
}

NamedImageBundleIndex buildNamedImageIndex(const platform::foundation::Bundle& bundle) {
    NamedImageBundleIndex index;
    const std::filesystem::path root = bundle.bundlePath();
    std::error_code ec;
    // Folder times are read before the files are listed: a change in between makes the
    // index look stale next time rather than current.
    index.folders.emplace_back(root, std::filesystem::last_write_time(root, ec));
    if (ec) return {};
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            auto time = std::filesystem::last_write_time(it->path(), typeError);
            if (!typeError) index.folders.emplace_back(it->path(), time);
        }
    }
    for (const auto& p : bundle.pathsForResourcesOfType(""))
        index.firstPathByName.emplace(std::filesystem::path(p).filename().string(), p);
    return index;
}

// Where each of `fileNames` first occurs in the bundle (empty when nowhere).
std::vector<std::string> namedImagePaths(const platform::foundation::Bundle& bundle,
                                         const std::vector<std::string>& fileNames) {
    const std::string key = bundle.bundlePath().string();
    std::lock_guard lock(g_namedImageMutex);
    auto it = g_namedImageBundleIndexes.find(key);
    if (it == g_namedImageBundleIndexes.end() || !namedImageIndexCurrent(it->second))
        it = g_namedImageBundleIndexes.insert_or_assign(key, buildNamedImageIndex(bundle)).first;
    std::vector<std::string> out;
    for (const auto& name : fileNames) {
        auto found = it->second.firstPathByName.find(name);
        out.push_back(found == it->second.firstPathByName.end() ? std::string() : found->second);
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

ImageEffects::ImagePtr decodeNamedImage(const std::string& path, double fileScale, double screenScale) {
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return nullptr;
    auto bytesOnDisk = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    std::pair<std::string, double> key{path, fileScale > 0 ? fileScale : screenScale};
    {
        std::lock_guard lock(g_namedImageMutex);
        auto it = g_namedImageCache.find(key);
        if (it != g_namedImageCache.end() && it->second.modified == modified &&
            it->second.bytes == bytesOnDisk)
            return it->second.image;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!platform::graphics::ImageCodec::readFile(path, bytes, error)) return nullptr;
    platform::graphics::DecodeResult decoded;
    if (platform::graphics::VectorImage::looksLikeSvg(bytes.data(), bytes.size()))
        decoded = platform::graphics::VectorImage::render(bytes.data(), bytes.size(), key.second);
    else
        decoded = platform::graphics::ImageCodec::decode(bytes, fileScale > 0 ? fileScale : 1.0);
    if (!decoded) {
        platform::foundation::log::error("Image file unreadable: " + path + " (" + decoded.error + ")");
        return nullptr;
    }
    std::lock_guard lock(g_namedImageMutex);
    g_namedImageCache[key] = {modified, bytesOnDisk, decoded.image};
    return decoded.image;
}

} // namespace

ImageEffects::ImagePtr ImageEffects::vrn_imageWithName(const std::string& name,
                                                       const platform::foundation::Bundle& bundle) {
    return imageWithName(name, bundle, platform::ui::Screen::main().scale());
}

ImageEffects::ImagePtr ImageEffects::imageWithName(const std::string& name,
                                                   const platform::foundation::Bundle& bundle, double scale) {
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
    ImagePtr image;
    for (std::size_t i = 0; i < candidates.size() && !image; ++i)
        if (!paths[i].empty()) image = decodeNamedImage(paths[i], candidates[i].scale, scale);
    std::string bundlePath = bundle.bundlePath().string();
    if (ImageNameRegistry::shared().record(name, bundlePath, image != nullptr))
        platform::foundation::log::error("Missing image \"" + name + "\" in " + bundlePath);
    return image;
}

void ImageEffects::clearImageCache() {
    std::lock_guard lock(g_namedImageMutex);
    g_namedImageCache.clear();
    g_namedImageBundleIndexes.clear();
}

ImageEffects::ImagePtr ImageEffects::vrn_resizeImageWithSize(const ImagePtr& image, Size size) {
    return resized(image, size, platform::ui::Screen::main().scale());
}

ImageEffects::ImagePtr ImageEffects::resized(const ImagePtr& image, Size size, double scale) {
    if (!image) return nullptr;
    auto ctx = DrawingContext::createImageContext(size, false, scale);
    if (!ctx) return nullptr;
    ctx->drawImage(image, Rect(0, 0, size.width, size.height));
    return ctx->makeImage();
}

ImageEffects::ImagePtr ImageEffects::vrn_scaleAndRotate(const ImagePtr& image) {
    return ImageUtils::uprightAtPointSize(image);
}

bool ImageEffects::vrn_isBlackImage(const ImagePtr& image) {
    if (!image) return true;
    const std::uint8_t* p = image->data();
    std::size_t n = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight();
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        // Premultiplied channels, as the bitmap holds them.
        double b = p[0] / 255.0, g = p[1] / 255.0, r = p[2] / 255.0, a = p[3] / 255.0;
        if (a > 0.75 && (r > 0.5 || g > 0.5 || b > 0.5 || r + g + b >= 1.5)) {
            platform::foundation::log::debug(
                platform::foundation::log::format("R:%f G:%f B:%f alpha:%f", r, g, b, a));
            return false;
        }
    }
    return true;
}

namespace {
ImageEffects::Orientation mapped(ImageEffects::Orientation o, const std::array<int, 8>& map) {
    int i = static_cast<int>(o);
    if (i < 0 || i > 7) return o;
    return static_cast<ImageEffects::Orientation>(map[static_cast<std::size_t>(i)]);
}
} // namespace

ImageEffects::Orientation ImageEffects::flippedTopToBottom(Orientation o) {
    return mapped(o, {5, 4, 6, 7, 1, 0, 2, 3});
}
ImageEffects::Orientation ImageEffects::flippedLeftToRight(Orientation o) {
    return mapped(o, {4, 5, 7, 6, 0, 1, 3, 2});
}
ImageEffects::Orientation ImageEffects::rotatedClockWise(Orientation o) {
    return mapped(o, {3, 2, 0, 1, 7, 6, 4, 5});
}

ImageEffects::ImagePtr ImageEffects::vrn_flipImageTopToBottomOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(flippedTopToBottom(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::vrn_flipImageLeftToRightOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(flippedLeftToRight(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::vrn_rotateImageClockWiseOfImage(const ImagePtr& image) {
    return image ? image->withOrientation(rotatedClockWise(image->orientation())) : nullptr;
}

ImageEffects::ImagePtr ImageEffects::rotated(const ImagePtr& image, double degrees, bool keepSize) {
    if (!image) return nullptr;
    double radians = degrees * M_PI / 180.0;
    Size size = image->size();
    Size canvas = size;
    if (!keepSize) {
        double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        // A tiny tolerance keeps exact quarter turns from losing a point to rounding.
        canvas = Size{std::floor(size.width * c + size.height * s + 1e-9),
                      std::floor(size.width * s + size.height * c + 1e-9)};
    } else {
        canvas = Size{std::floor(size.width), std::floor(size.height)};
    }
    auto ctx = DrawingContext::createImageContext(canvas, false, image->scale());
    if (!ctx) return nullptr;
    ctx->setFillColor(platform::graphics::Color::black());
    ctx->fillRect(Rect(0, 0, canvas.width, canvas.height));
    ctx->translate(canvas.width / 2, canvas.height / 2);
    ctx->rotate(radians);
    ctx->drawImage(image, Rect(-size.width / 2, -size.height / 2, size.width, size.height));
    return ctx->makeImage();
}

ImageEffects::ImagePtr ImageEffects::noirImage(const ImagePtr& image) {
    auto grey = ImageUtils::greyCopy(image);
    if (!grey) return nullptr;
    // A gentle S-curve around mid-grey gives the deeper look of a noir print.
    std::vector<std::uint8_t> px = grey->pixels();
    std::array<std::uint8_t, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        double x = v / 255.0;
        double y = x + 0.25 * (x - 0.5) * (1 - std::abs(2 * x - 1));
        curve[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(y * 255), 0L, 255L));
    }
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Premultiplied: curve the straight value, then premultiply again.
        int a = px[i + 3];
        if (a == 0) continue;
        int straight = std::min(255, px[i] * 255 / a);
        int out = curve[static_cast<std::size_t>(straight)] * a / 255;
        px[i] = px[i + 1] = px[i + 2] = static_cast<std::uint8_t>(out);
    }
    return Image::create(grey->pixelWidth(), grey->pixelHeight(), std::move(px), image->scale(),
                         image->orientation());
}

void ImageEffects::roundImageCorners(platform::ui::ImageView& view, double radius) {
    auto image = view.image();
    if (!image) return;
    Rect b = view.bounds();
    Size is = image->size();
    if (b.height() <= 0 || is.height <= 0 || is.width <= 0) return;
    Rect frame;
    if (b.width() / b.height() > is.width / is.height) {
        double w = b.height() * is.width / is.height;
        frame = Rect((b.width() - w) / 2, 0, w, b.height());
    } else {
        double h = b.width() * is.height / is.width;
        frame = Rect(0, (b.height() - h) / 2, b.width(), h);
    }
    view.maskPath = BezierPath::roundedRect(frame, radius);
}

} // namespace tintora
