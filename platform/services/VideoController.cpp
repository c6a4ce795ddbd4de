/*
 * Turns host calls into mute and playback state, then tells the delegate if it still exists.
 * Repeated mute values and pauses while not playing are ignored, but play() and endPlayback()
 * notify on each call.
 */
#include "platform/services/VideoController.h"

namespace platform::services {

void VideoController::setMute(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    if (auto d = delegate.lock())
        muted ? d->videoControllerDidMuteVideo(*this) : d->videoControllerDidUnmuteVideo(*this);
}

void VideoController::play() {
    m_playing = true;
    if (auto d = delegate.lock()) d->videoControllerDidPlayVideo(*this);
}

void VideoController::pause() {
    if (!m_playing) return;
    m_playing = false;
    if (auto d = delegate.lock()) d->videoControllerDidPauseVideo(*this);
}

void VideoController::endPlayback() {
    m_playing = false;
    if (auto d = delegate.lock()) d->videoControllerDidEndVideoPlayback(*this);
}

} // namespace platform::services
