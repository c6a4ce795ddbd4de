#pragma once
// One playable presentation of an asset. Making an item starts probing its file on a
// background queue; the status (unknown → readyToPlay or failed) changes on the main
// thread, where `statusDidChangeNotification` is posted with the item as object (the
// stand-in for observing "status").
//
// Pictures are decoded lazily on the main thread when a frame is asked for: the last one
// is cached and forward playback decodes sequentially. A file whose pictures cannot be
// decoded turns the item failed; a player that plays it then posts
// `failedToPlayToEndTimeNotification`.

#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace platform::media {

class Player;
class VideoDecoder;

class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // Posted by the item's player, with the item as object, on the main thread.
    static constexpr const char* didPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
    static constexpr const char* failedToPlayToEndTimeNotification =
        "AVPlayerItemFailedToPlayToEndTimeNotification";
    // User-info key of the failure notification: the error message (a string).
    static constexpr const char* failedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
    // Posted by the item when its status changes, with the item as object.
    static constexpr const char* statusDidChangeNotification = "NTPlayerItemStatusDidChange";

    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Asset> asset);
    static std::shared_ptr<PlayerItem> create(const std::string& pathOrURL);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    // Safe to read from any thread (readiness polls run on background queues).
    Status status() const { return m_status.load(); }
    const std::optional<MediaError>& error() const { return m_error; }
    // Seconds; 0 until the item is ready.
    double duration() const { return m_duration; }
    // The item's playback position: its player's time while it is a player's current item.
    double currentTime() const;
    // Displayed size of the video (rotation applied); zero until ready or without video.
    graphics::Size presentationSize() const { return m_presentationSize; }
    bool hasVideo() const { return m_hasVideo; }

    // The upright picture shown at `time`, at full size; nullptr unless the item is ready
    // and has video. A decoding failure marks the item failed.
    graphics::ImagePtr frameImageAt(double time);
    graphics::ImagePtr currentFrameImage() { return frameImageAt(currentTime()); }

private:
    friend class Player;
    explicit PlayerItem(std::shared_ptr<Asset> asset);
    void startLoading();
    void finishLoading();
    void setStatus(Status status);
    void markFailed(const MediaError& error);
    void failLater(const MediaError& error);

    std::shared_ptr<Asset> m_asset;
    std::atomic<Status> m_status{Status::Unknown};
    std::optional<MediaError> m_error;
    double m_duration = 0;
    graphics::Size m_presentationSize;
    bool m_hasVideo = false;

    Player* m_player = nullptr; // the player whose current item this is (non-owning)
    double m_time = 0;          // position kept while no player drives the item

    std::unique_ptr<VideoDecoder> m_decoder;
    graphics::ImagePtr m_cachedImage;
    double m_cachedTime = -1;
    bool m_failing = false; // a decoding failure is about to be reported
};

} // namespace platform::media
