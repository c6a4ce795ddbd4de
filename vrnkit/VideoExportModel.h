#pragma once
// What the video player views play: an asset and, when there is one, a video
// composition and an audio mix (opaque here: the media layer has neither yet).

#include <memory>

namespace platform::media {
class Asset;
}

namespace vrnkit {

class VideoExportModel {
public:
    std::shared_ptr<platform::media::Asset> composition;
    std::shared_ptr<void> avVidCompositionPlayable;
    std::shared_ptr<void> audioMix;
};

} // namespace vrnkit
