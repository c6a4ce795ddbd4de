#pragma once
// The media-picker library's image helpers: images by name from the library's own bundle,
// and the upright redraw of a picked photo so its pixels no longer depend on an
// orientation flag.

#include "platform/graphics/Image.h"

#include <filesystem>
#include <string>

namespace mediapicker {

class ImageBundleInfo {
public:
    ImageBundleInfo() = delete;

    // The one picture the library takes from the host app's main bundle rather than its own:
    // the shade tiled behind a video's duration in the grid and the picked strip.
    static constexpr const char* kDurationShadeImage = "shadow2";

    // The image `name` from the library's bundle through the app's one by-name loader
    // (platform::ui::NamedImages: vector sources at the screen's scale, the nearest bitmap
    // otherwise, a missing name logged and recorded); nullptr when the bundle holds no such image.
    static platform::graphics::ImagePtr vrn_imageWithName(const std::string& name);

    // The image redrawn upright (orientation Up) at scale 1, with as many pixels as it has
    // points on its longer side (an image of scale 1 keeps its pixel size). The orientation
    // is an enumeration, so an invalid orientation cannot reach this function.
    static platform::graphics::ImagePtr scaleAndRotate(const platform::graphics::ImagePtr& image);

    // The folder of the library's bundle: "VRNMediaPicker" beside the loaded library when
    // present, else the source tree's copy. Tests may point it elsewhere (empty restores).
    static std::filesystem::path bundlePath();
    static void setBundlePath(const std::filesystem::path& path);
};

} // namespace mediapicker
