#pragma once
// What probing a media file tells: the facts an asset reports once it is loaded.

#include "platform/graphics/Geometry.h"

namespace platform::media {

struct MediaInfo {
    double duration = 0; // seconds, the longest track
    int videoTracks = 0;
    int audioTracks = 0;
    int width = 0; // stored pixel size of the first video track
    int height = 0;
    int rotation = 0;     // clockwise degrees to turn the stored picture for display: 0, 90, 180, 270
    double frameRate = 0; // nominal frames per second of the first video track, 0 when unknown
    bool firstFrameDecodes = false;

    graphics::Size naturalSize() const { return {double(width), double(height)}; }
    // The size as displayed, with the rotation applied.
    graphics::Size displaySize() const {
        return (rotation == 90 || rotation == 270) ? graphics::Size{double(height), double(width)}
                                                   : naturalSize();
    }
};

} // namespace platform::media
