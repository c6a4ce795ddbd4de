#pragma once
// One asset of a grid page: the asset, its kind and identifier, and whether the picker
// offers it at all (videos in a format the app cannot use are left out).

#include "platform/photos/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mediapicker {

class MediaModel;
using MediaModelPtr = std::shared_ptr<MediaModel>;

class MediaModel {
public:
    static MediaModelPtr initMediaModelWithPHAsset(platform::photos::AssetPtr asset);

    bool isSelected = false;
    platform::photos::AssetPtr mediaAsset;
    std::int64_t mediaType = 0;
    std::string mediaIdentifier;

    platform::photos::AssetPtr getMediaAsset() const { return mediaAsset; }
    std::int64_t getMediaType() const { return mediaType; }
    const std::string& getMediaIdentifier() const { return mediaIdentifier; }
    bool isModelSelected() const { return isSelected; }
    void setIsMediaSelected(bool selected) { isSelected = selected; }
    // "%02ld:%02ld" of whole minutes (not wrapped into hours) and seconds; nullopt for photos.
    std::optional<std::string> getVedioDurationString() const;
    bool isSupportedMediaType() const;
    // The extensions (compared without letter case) of videos the picker does not offer.
    static bool isUnsupportedVideoExtension(const std::string& extension);
};

} // namespace mediapicker
