#pragma once
// Still pictures of an asset's video at given times, as BGRA images. By default, as on
// the phone, the nearest earlier keyframe may stand in for the time (infinite
// tolerances) and the stored picture is returned unturned; set both tolerances to zero
// for the exact frame and `appliesPreferredTrackTransform` for an upright picture.
// `maximumSize` bounds the returned picture's displayed size in pixels (aspect kept,
// never enlarged; a zero side is no limit).
//
// Synchronous calls may come from any thread; one generator serialises its own work.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::media {

class VideoDecoder;

class AssetImageGenerator : public std::enable_shared_from_this<AssetImageGenerator> {
public:
    static std::shared_ptr<AssetImageGenerator> create(std::shared_ptr<Asset> asset);
    ~AssetImageGenerator();
    AssetImageGenerator(const AssetImageGenerator&) = delete;
    AssetImageGenerator& operator=(const AssetImageGenerator&) = delete;

    const std::shared_ptr<Asset>& asset() const { return m_asset; }

    bool appliesPreferredTrackTransform = false;
    graphics::Size maximumSize;
    double requestedTimeToleranceBefore = std::numeric_limits<double>::infinity();
    double requestedTimeToleranceAfter = std::numeric_limits<double>::infinity();

    // The picture at `time` seconds; `actualTime` receives the shown frame's time. Nothing
    // on failure, with `error` filled.
    graphics::ImagePtr copyImageAtTime(double time, double* actualTime = nullptr,
                                       MediaError* error = nullptr);

    using Handler = std::function<void(double requestedTime, graphics::ImagePtr image, double actualTime,
                                       std::optional<MediaError> error)>;
    // Generates in the background, in order; `handler` runs on the main queue once per
    // time. After cancelAllImageGeneration the remaining times answer with a null image
    // and no error.
    void generateImagesAsynchronously(std::vector<double> times, Handler handler);
    void cancelAllImageGeneration();

private:
    explicit AssetImageGenerator(std::shared_ptr<Asset> asset);
    std::shared_ptr<Asset> m_asset;
    std::mutex m_mutex; // guards the decoder
    std::unique_ptr<VideoDecoder> m_decoder;
    std::atomic<std::uint64_t> m_cancelGeneration{0};
};

} // namespace platform::media
