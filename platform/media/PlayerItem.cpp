/*
 * Has an asset load its values, publishes the outcome as a status and then serves upright pictures
 * through a decoder obtained on first demand. The status gates the pictures, and a decoding error
 * first raises a flag that stops further attempts and then marks the item failed from the main
 * queue. The last picture is kept with its time, so repeated requests within one frame need no new
 * conversion.
 */
#include "platform/media/PlayerItem.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/media/VideoDecoder.h"

namespace platform::media {

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset) : m_asset(std::move(asset)) {}

PlayerItem::~PlayerItem() = default;

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Asset> asset) {
    // Later code uses m_asset without a null test, so a missing asset is replaced by a fresh one.
    if (!asset) asset = Asset::create("");
    std::shared_ptr<PlayerItem> item(new PlayerItem(std::move(asset)));
    // Loading starts after the shared pointer exists, because startLoading hands out a weak
    // reference to the item.
    item->startLoading();
    return item;
}

std::shared_ptr<PlayerItem> PlayerItem::create(const std::string& pathOrURL) {
    return create(Asset::create(pathOrURL));
}

void PlayerItem::startLoading() {
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    m_asset->loadValuesAsynchronously({Asset::keyPlayable, Asset::keyDuration, Asset::keyTracks}, [weak] {
        if (auto self = weak.lock()) self->finishLoading();
    });
}

void PlayerItem::finishLoading() {
    if (m_status != Status::Unknown) return;
    MediaError error;
    if (m_asset->statusOfValue(Asset::keyDuration, &error) != Asset::KeyValueStatus::Loaded) {
        markFailed(error);
        return;
    }
    if (!m_asset->isPlayable()) {
        markFailed(m_asset->error().value_or(
            MediaError{MediaError::Code::DecodeFailed, "The media cannot be played."}));
        return;
    }
    MediaInfo info = m_asset->info();
    // These fields are filled before setStatus, because the player reads the duration from inside
    // the notification.
    m_duration = info.duration;
    m_hasVideo = info.videoTracks > 0;
    m_presentationSize = m_hasVideo ? info.displaySize() : graphics::Size{};
    setStatus(Status::ReadyToPlay);
}

void PlayerItem::setStatus(Status status) {
    m_status = status;
    foundation::NotificationCenter::defaultCenter().post(statusDidChangeNotification, this);
}

void PlayerItem::markFailed(const MediaError& error) {
    if (m_status == Status::Failed) return;
    foundation::log::warning("Player item failed: " + error.message);
    // Stored before setStatus posts, since the player picks the message up during that call.
    m_error = error;
    m_decoder.reset();
    m_cachedImage.reset();
    m_cachedTime = -1;
    setStatus(Status::Failed);
}

double PlayerItem::currentTime() const {
    return m_player ? m_player->currentTime() : m_time;
}

graphics::ImagePtr PlayerItem::frameImageAt(double time) {
    if (m_status != Status::ReadyToPlay || !m_hasVideo || m_failing) return nullptr;
    MediaError error;
    if (!m_decoder) {
        // A first picture the asset made ready in the background is shown without opening
        // the file again.
        if (auto prepared = m_asset->takePreparedPicture()) {
            // Picture and time are taken together: the comparison further down returns
            // m_cachedImage on equal times alone.
            m_decoder = std::move(prepared->decoder);
            m_cachedImage = std::move(prepared->image);
            m_cachedTime = prepared->time;
        }
    }
    if (!m_decoder) {
        m_decoder = VideoDecoder::open(m_asset->path(), &error);
        if (!m_decoder || !m_decoder->hasVideo()) {
            if (m_decoder) error = MediaError{MediaError::Code::NoVideo, "The file has no video track."};
            m_decoder.reset();
            failLater(error);
            return nullptr;
        }
    }
    auto shown = m_decoder->seekFrame(time, 0, &error);
    if (!shown) {
        failLater(error);
        return nullptr;
    }
    // seekFrame answers the time of the frame shown, not the time asked for. At 25 frames per
    // second, requests for 1.01 and 1.02 both give 1.0, and the second reuses the picture.
    if (m_cachedImage && *shown == m_cachedTime) return m_cachedImage;
    auto image = m_decoder->currentImage(0, 0, true);
    if (!image) {
        failLater(MediaError{MediaError::Code::DecodeFailed, "The picture could not be converted."});
        return nullptr;
    }
    m_cachedImage = image;
    m_cachedTime = *shown;
    return image;
}

void PlayerItem::failLater(const MediaError& error) {
    // Frames are asked for while drawing; observers hear of the failure on the next turn
    // rather than from inside the drawing code.
    m_decoder.reset();
    // Until markFailed runs, this keeps a redraw from opening the file again and queueing a second
    // failure.
    m_failing = true;
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    foundation::dispatch::main().async([weak, error] {
        if (auto self = weak.lock()) self->markFailed(error);
    });
}

} // namespace platform::media
