/*
 * Finds the folder of the library's pictures, loads pictures from it by name and redraws images
 * upright. The folder is worked out anew at each lookup: first the override, then a folder beside
 * the loaded library, then the path set at build time.
 */
#include "mediapicker/ImageBundleInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/NamedImages.h"

#include <dlfcn.h>

#include <mutex>

namespace mediapicker {

namespace gfx = platform::graphics;

namespace {
// Guards g_bundleOverride, which is read and written only under this lock.
std::mutex g_mutex;
std::filesystem::path g_bundleOverride;

std::filesystem::path besideLibrary() {
    Dl_info info{};
    // dladdr tells which loaded library holds bundlePath's own address; it returns 0 when it finds
    // none.
    if (dladdr(reinterpret_cast<const void*>(&ImageBundleInfo::bundlePath), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    auto dir = std::filesystem::path(info.dli_fname).parent_path() / "VRNMediaPicker";
    // With an error code passed in, a folder that cannot be examined counts as absent instead of
    // throwing.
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
    return platform::ui::NamedImages::imageNamed(name, *bundle);
}

gfx::ImagePtr ImageBundleInfo::scaleAndRotate(const gfx::ImagePtr& image) {
    // A null result is passed on. Getting the same pointer back means nothing was redrawn, and the
    // pixels are then copied into a new image.
    auto out = gfx::ImageUtils::uprightAtPointSize(image);
    // Callers get an image of their own even when nothing needed redrawing.
    if (out && out == image)
        out = gfx::Image::create(image->pixelWidth(), image->pixelHeight(), image->pixels(), 1.0);
    return out;
}

} // namespace mediapicker
