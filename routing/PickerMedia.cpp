/*
 * Wraps one picked image or video in a shared record and answers questions about it from the
 * variant it holds. Images and ready video assets are stored as given, while a video given by path
 * is first copied into the picked-video folder. Only that last route records a temporary file,
 * which the destructor removes.
 */
#include "routing/PickerMedia.h"

#include "device/DDManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"

#include <system_error>

namespace tintora {

namespace fnd = platform::foundation;
using platform::graphics::ImagePtr;

PickerMediaPtr PickerMedia::initWithImage(ImagePtr image, std::optional<std::string> identifier) {
    return std::make_shared<PickerMedia>(Asset{std::move(image)}, std::move(identifier), std::nullopt);
}

PickerMediaPtr PickerMedia::initWithVideo(VideoAssetPtr video, std::optional<std::string> identifier) {
    return std::make_shared<PickerMedia>(Asset{std::move(video)}, std::move(identifier), std::nullopt);
}

PickerMediaPtr PickerMedia::initWithVideoUrl(const std::filesystem::path& url,
                                             std::optional<std::string> identifier) {
    auto dir = DDManager::directoryURL(kPickedVideoFolder);
    auto source = url.filename();
    std::string stem = source.stem().string();
    std::string ext = source.has_extension() ? source.extension().string() : std::string(".mov");
    // A path ending in a separator has an empty file name, hence no stem. Normally "clip.mp4"
    // becomes "clip-UUID.mp4", and "clip" becomes "clip-UUID.mov".
    if (stem.empty()) stem = "video";
    // A name of its own: two records must never share (and delete) one file.
    auto destination = dir / (stem + "-" + fnd::UUID::uuidString() + ext);
    // The app's copy gets the user's umask, not the source file's mode.
    std::string why;
    if (!fnd::Sandbox::copyFile(url, destination, &why)) {
        fnd::log::error("PickerMedia: cannot copy video: " + why);
        return nullptr;
    }
    // The asset is opened on the copy, so it does not depend on the picked file staying in place.
    auto asset = platform::media::Asset::create(destination.string());
    return std::make_shared<PickerMedia>(Asset{std::move(asset)}, std::move(identifier), destination);
}

// The copy goes with the record even if someone still holds the asset from getVideo, so keep the
// record while its video is in use.
PickerMedia::~PickerMedia() {
    if (m_temporaryFile) DDManager::removeItem(*m_temporaryFile);
}

ImagePtr PickerMedia::getImage() const {
    if (auto p = std::get_if<ImagePtr>(&m_asset)) return *p;
    return nullptr;
}

PickerMedia::VideoAssetPtr PickerMedia::getVideo() const {
    if (auto p = std::get_if<VideoAssetPtr>(&m_asset)) return *p;
    return nullptr;
}

// Goes by the variant's alternative, not its pointer: a null image still counts as an image.
PickerMediaType PickerMedia::getMediaType() const {
    return std::holds_alternative<ImagePtr>(m_asset) ? PickerMediaType::image : PickerMediaType::video;
}

std::string PickerMedia::getMediaMemory() const {
    std::uint64_t length = 0;
    if (auto image = getImage()) {
        // An image is measured by encoding it as JPEG at quality 1.0 on each call, so the figure
        // is not the picked file's size.
        auto jpeg = platform::graphics::ImageCodec::jpegData(image, 1.0);
        if (jpeg.empty()) return "";
        length = jpeg.size();
    } else if (auto video = getVideo()) {
        std::error_code ec;
        length = std::filesystem::file_size(video->path(), ec);
        if (ec) {
            fnd::log::error("PickerMedia: cannot read the video's size: " + ec.message());
            return "";
        }
    } else {
        return "";
    }
    // Integer division drops the remainder: 2,999,999 bytes give "2 MB" and 999,999 give "0 MB".
    return std::to_string(length / 1000000) + " MB";
}

std::filesystem::path PickerMedia::getPickedVideoDirectory() {
    return DDManager::directoryURL(kPickedVideoFolder);
}

} // namespace tintora
