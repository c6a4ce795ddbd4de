/*
 * Receives playback and mute notifications about a video controller; each callback has an empty
 * body, so an implementer overrides just the events it needs.
 */
#pragma once

namespace platform::services {

class VideoController;

class VideoControllerDelegate {
public:
    virtual ~VideoControllerDelegate() = default;
    virtual void videoControllerDidPlayVideo(VideoController&) {}
    virtual void videoControllerDidPauseVideo(VideoController&) {}
    virtual void videoControllerDidEndVideoPlayback(VideoController&) {}
    virtual void videoControllerDidMuteVideo(VideoController&) {}
    virtual void videoControllerDidUnmuteVideo(VideoController&) {}
};

} // namespace platform::services
