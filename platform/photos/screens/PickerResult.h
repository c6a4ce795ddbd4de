#pragma once
// One item picked in the system photo picker: the asset's local identifier, and loaders
// for its content — the full image, upright, or the video's local file (cloud-only items
// are downloaded first). Loaders answer on the main queue.

#include "platform/graphics/Image.h"
#include "platform/photos/Asset.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::photos {

class PickerResult {
public:
    explicit PickerResult(AssetPtr asset) : m_asset(std::move(asset)) {}

    const std::string& assetIdentifier() const { return m_asset->localIdentifier(); }
    MediaType mediaType() const { return m_asset->mediaType(); }
    const AssetPtr& asset() const { return m_asset; }

    using ImageCompletion = std::function<void(graphics::ImagePtr image, std::optional<PhotosError> error)>;
    using FileCompletion =
        std::function<void(std::optional<std::filesystem::path> file, std::optional<PhotosError> error)>;
    // Photos only; a video gives an error.
    void loadImage(ImageCompletion completion) const;
    // Videos only; a photo gives an error.
    void loadVideoFile(FileCompletion completion) const;

private:
    AssetPtr m_asset;
};

} // namespace platform::photos
