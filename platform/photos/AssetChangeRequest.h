#pragma once
// Asset changes, made inside a PhotoLibrary::performChanges block (outside one they do
// nothing and return nullptr): creating an asset from an image, image data or a file,
// changing an asset's favourite flag, deleting assets (moved to the hidden recently-deleted
// folder). A created asset goes into the user album it is added to in the same block, or
// else into the library root, under a new unique file name.

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ObjectPlaceholder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::photos {

class AssetChangeRequest {
public:
    enum class Source { None, Image, ImageData, ImageFile, VideoFile };

    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImage(graphics::ImagePtr image);
    // PNG or JPEG bytes, stored as they are.
    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImageData(foundation::Data bytes);
    static std::shared_ptr<AssetChangeRequest>
    creationRequestForAssetFromImageAtFileURL(const std::filesystem::path& file);
    static std::shared_ptr<AssetChangeRequest>
    creationRequestForAssetFromVideoAtFileURL(const std::filesystem::path& file);
    static std::shared_ptr<AssetChangeRequest> changeRequestForAsset(const AssetPtr& asset);
    static void deleteAssets(const std::vector<AssetPtr>& assets);

    std::shared_ptr<const ObjectPlaceholder> placeholderForCreatedAsset() const { return m_placeholder; }
    void setFavorite(bool favorite) { m_favorite = favorite; }

    // Read when the change is applied.
    Source source() const { return m_source; }
    const graphics::ImagePtr& image() const { return m_image; }
    const foundation::Data& data() const { return m_data; }
    const std::filesystem::path& file() const { return m_file; }
    const AssetPtr& asset() const { return m_asset; }
    const std::optional<bool>& favorite() const { return m_favorite; }
    const std::shared_ptr<ObjectPlaceholder>& placeholder() const { return m_placeholder; }

private:
    static std::shared_ptr<AssetChangeRequest> make(Source source);

    Source m_source = Source::None;
    graphics::ImagePtr m_image;
    foundation::Data m_data;
    std::filesystem::path m_file;
    AssetPtr m_asset;
    std::optional<bool> m_favorite;
    std::shared_ptr<ObjectPlaceholder> m_placeholder;
};

} // namespace platform::photos
