/*
 * Wraps one library asset in a picker model and answers two questions about it: the duration label
 * of a video and whether its format is accepted. Format is judged by the file name's extension,
 * not the content. A null asset is tolerated throughout: it has no label and counts as supported.
 */
#include "mediapicker/MediaModel.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace mediapicker {

namespace ph = platform::photos;

namespace {
std::string lowerMediaText(std::string s) {
    // The unsigned char parameter matters: passing tolower a negative char, as bytes above 127 can
    // be, is undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

MediaModelPtr MediaModel::initMediaModelWithPHAsset(ph::AssetPtr asset) {
    auto m = std::make_shared<MediaModel>();
    if (asset) {
        m->mediaType = static_cast<std::int64_t>(asset->mediaType());
        m->mediaIdentifier = asset->localIdentifier();
    }
    // Moved last because the branch above still reads the asset.
    m->mediaAsset = std::move(asset);
    return m;
}

std::optional<std::string> MediaModel::getVedioDurationString() const {
    if (!mediaAsset || mediaAsset->mediaType() != ph::MediaType::Video) return std::nullopt;
    // The cast drops fractions, and minutes are not split into hours: 125.9 seconds gives 02:05
    // and 3725 gives 62:05.
    const long total = static_cast<long>(mediaAsset->duration());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", total / 60, total % 60);
    return std::string(buf);
}

bool MediaModel::isUnsupportedVideoExtension(const std::string& extension) {
    static const char* const kUnsupported[] = {"3GP"};
    // Both sides are lowercased, so "3gp" matches "3GP". The extension must come without its dot.
    const std::string ext = lowerMediaText(extension);
    for (const char* u : kUnsupported)
        if (ext == lowerMediaText(u)) return true;
    return false;
}

bool MediaModel::isSupportedMediaType() const {
    if (!mediaAsset || mediaAsset->mediaType() != ph::MediaType::Video) return true;
    const std::string name = mediaAsset->originalFilename();
    std::string ext = std::filesystem::path(name).extension().string();
    // The path's extension includes the dot: "clip.3GP" yields ".3GP", trimmed to "3GP" for the
    // lookup. A name without an extension is accepted.
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (ext.empty() || !isUnsupportedVideoExtension(ext)) return true;
    // File names are the user's: debug level only.
    platform::foundation::log::debug("VRNMediaPicker => Sunsupported files " +
                                     platform::foundation::log::quoted(name));
    return false;
}

} // namespace mediapicker
