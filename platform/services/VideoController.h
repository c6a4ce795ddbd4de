#pragma once
// Playback of a native ad's video. The stand-in has no real video: the host (or a test)
// drives play / pause / end, and the delegate hears them as from a player.

#include "platform/services/VideoControllerDelegate.h"

#include <memory>

namespace platform::services {

class VideoController {
public:
    explicit VideoController(bool startMuted = true) : m_muted(startMuted) {}

    std::weak_ptr<VideoControllerDelegate> delegate;

    bool isMuted() const { return m_muted; }
    void setMute(bool muted);
    bool isPlaying() const { return m_playing; }
    void play();
    void pause();
    void endPlayback();

private:
    bool m_muted;
    bool m_playing = false;
};

} // namespace platform::services
