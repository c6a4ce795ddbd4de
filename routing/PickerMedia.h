#pragma once
// One item the app's photo picker delivered: an image (already scaled and upright) or a
// video asset, with the library identifier when known. A video copied into "PickedVideo"
// belongs to its record and is deleted with it.

#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "routing/PickerMediaType.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tintora {

class PickerMedia;
using PickerMediaPtr = std::shared_ptr<PickerMedia>;

class PickerMedia {
public:
    using VideoAssetPtr = std::shared_ptr<platform::media::Asset>;
    using Asset = std::variant<platform::graphics::ImagePtr, VideoAssetPtr>;
    static constexpr const char* kPickedVideoFolder = "PickedVideo";

    static PickerMediaPtr
    initWithImage(platform::graphics::ImagePtr image,
                  std::optional<std::string> photoLibraryAssetIdentifier = std::nullopt);
    static PickerMediaPtr
    initWithVideo(VideoAssetPtr video, std::optional<std::string> photoLibraryAssetIdentifier = std::nullopt);
    // Copies the video into "PickedVideo" under a name of its own (so two picks of the same
    // file never share, and never delete, one copy); nullptr when the copy fails (logged).
    static PickerMediaPtr initWithVideoUrl(const std::filesystem::path& url,
                                           std::optional<std::string> identifier = std::nullopt);
    ~PickerMedia();
    PickerMedia(const PickerMedia&) = delete;
    PickerMedia& operator=(const PickerMedia&) = delete;

    const Asset& getAsset() const { return m_asset; }
    // The image of an image item; nullptr for a video.
    platform::graphics::ImagePtr getImage() const;
    VideoAssetPtr getVideo() const;
    PickerMediaType getMediaType() const;
    const std::optional<std::string>& getLocalIdentifier() const { return m_identifier; }
    const std::optional<std::filesystem::path>& temporaryFileUrl() const { return m_temporaryFile; }
    // "<whole megabytes> MB" (decimal, rounded down); "" when no size can be read.
    std::string getMediaMemory() const;
    // Documents/PickedVideo, created when missing.
    static std::filesystem::path getPickedVideoDirectory();

    PickerMedia(Asset asset, std::optional<std::string> identifier, std::optional<std::filesystem::path> file)
        : m_asset(std::move(asset)), m_identifier(std::move(identifier)), m_temporaryFile(std::move(file)) {}

private:
    Asset m_asset;
    std::optional<std::string> m_identifier;
    std::optional<std::filesystem::path> m_temporaryFile;
};

} // namespace tintora
