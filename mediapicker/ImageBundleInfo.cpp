#include "mediapicker/ImageBundleInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <dlfcn.h>

#include <cmath>
#include <mutex>

namespace mediapicker {

namespace gfx = platform::graphics;

namespace {
std::mutex g_mutex;
std::filesystem::path g_bundleOverride;

std::filesystem::path besideLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ImageBundleInfo::bundlePath), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    auto dir = std::filesystem::path(info.dli_fname).parent_path() / "VRNMediaPicker";
    if (std::filesystem::is_directory(dir, ec)) return dir;
    return {};
}
} // namespace

std::filesystem::path ImageBundleInfo::bundlePath() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_bundleOverride.empty()) return g_bundleOverride;
    }
    if (auto dir = besideLibrary(); !dir.empty()) return dir;
    return VRN_MEDIAPICKER_RESOURCES_DIR;
}

void ImageBundleInfo::setBundlePath(const std::filesystem::path& path) {
    std::lock_guard lock(g_mutex);
    g_bundleOverride = path;
}

gfx::ImagePtr ImageBundleInfo::vrn_imageWithName(const std::string& name) {
    if (name.empty()) return nullptr;
    auto bundle = platform::foundation::Bundle::withPath(bundlePath());
    if (!bundle) return nullptr;
    std::string path;
    if (std::filesystem::path(name).has_extension()) path = bundle->pathForResource(name, "");
    for (const char* type : {"png", "jpg"}) {
        if (!path.empty()) break;
        path = bundle->pathForResource(name, type);
    }
    if (path.empty()) return nullptr;
    auto decoded = gfx::ImageCodec::decodeFile(path);
    return decoded.image;
}

gfx::ImagePtr ImageBundleInfo::scaleAndRotate(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    const double w = image->pixelWidth();
    const double h = image->pixelHeight();
    auto pts = image->size();
    const double limit = std::floor(std::max(pts.width, pts.height));
    double bw = w, bh = h;
    if (w > limit || h > limit) {
        const double r = w / h;
        if (r > 1) {
            bw = limit;
            bh = limit / r;
        } else {
            bw = limit * r;
            bh = limit;
        }
    }
    // The bitmap context takes whole pixels; a fractional bound is rounded, never to nothing.
    int outW = std::max(1, static_cast<int>(std::lround(bw)));
    int outH = std::max(1, static_cast<int>(std::lround(bh)));
    if (image->isSideways()) std::swap(outW, outH);

    auto upright = gfx::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    if (upright->pixelWidth() != outW || upright->pixelHeight() != outH)
        upright = gfx::ImageUtils::resize(upright, outW, outH);
    else if (upright == image)
        // An upright image is still redrawn: the result is a new image of its own.
        upright = gfx::Image::create(image->pixelWidth(), image->pixelHeight(), image->pixels(), 1.0);
    if (!upright) return nullptr;
    return upright->scale() == 1.0 ? upright : upright->withScale(1.0);
}

} // namespace mediapicker
