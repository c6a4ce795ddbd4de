#pragma once
// The record of one picked library item, handed to the host and kept by the picker: the
// library asset, and once imported the upright image or the video asset fetched for it,
// with the outcome of that fetch. The picker creates every record; records live on the
// main thread.

#include "mediapicker/MediaTimeRange.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/photos/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mediapicker {

class Media;
using MediaPtr = std::shared_ptr<Media>;

class Media {
public:
    // Outcomes of an item's import.
    static constexpr std::int64_t kFetchImported = 0;
    static constexpr std::int64_t kFetchUnsupported = 1;
    static constexpr std::int64_t kFetchNoInternet = 2;
    // The platform's high-frame-rate video subtype bit of an asset's media subtypes.
    static constexpr std::uint64_t kHighFrameRateSubtype = 1ULL << 17;

    using AssetPtr = platform::photos::AssetPtr;
    using VideoAssetPtr = std::shared_ptr<platform::media::Asset>;

    static MediaPtr initMediaWithPHAsset(AssetPtr asset);
    // The image is stored as given; it is made upright on its first read.
    static MediaPtr initMediaWithPHAssetImage(AssetPtr asset, platform::graphics::ImagePtr image);
    static MediaPtr initMediaWithPHAssetVideo(AssetPtr asset, VideoAssetPtr video);

    std::int64_t fetchCompletionStatus = kFetchImported;
    AssetPtr mediaAsset;
    platform::graphics::ImagePtr imageMain;
    VideoAssetPtr avVideoAsset;
    VideoAssetPtr avSlowMoAsset;
    double flSlowMoScale = 0;
    MediaTimeRange timeSlowMoRange;

    AssetPtr getAsset() const { return mediaAsset; }
    // The asset's media type (1 image, 2 video); 0 without an asset.
    long getMediaType() const;
    // The asset's local identifier; nullopt without an asset.
    std::optional<std::string> getMediaIdentifier() const;
    // The image, redrawn upright on first read when it is not (at most once per stored image).
    platform::graphics::ImagePtr getMediaImage();
    // Stores the image, redrawn upright at once when it is not.
    void setImage(const platform::graphics::ImagePtr& image);

    VideoAssetPtr getMediaVideoAsset() const { return avVideoAsset; }
    void setAvAsset(VideoAssetPtr asset) { avVideoAsset = std::move(asset); }
    VideoAssetPtr getMediaVideoAssetSlowMo() const { return avSlowMoAsset; }
    void setSlowMoAsset(VideoAssetPtr asset) { avSlowMoAsset = std::move(asset); }
    double getSlowMoScale() const { return flSlowMoScale; }
    void setSlowMoScale(double scale) { flSlowMoScale = scale; }
    MediaTimeRange getSlowMoTimeRange() const { return timeSlowMoRange; }
    void setSlowMoTimeRange(const MediaTimeRange& range) { timeSlowMoRange = range; }
    // A video whose asset is a high-frame-rate recording.
    bool isVideoTypeSlowMo() const;
};

} // namespace mediapicker
