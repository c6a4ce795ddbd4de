#pragma once
// How a video request is answered: cloud-only videos are downloaded only with network
// access allowed; progress as for images.

#include "platform/photos/ImageRequestOptions.h"

namespace platform::photos {

struct VideoRequestOptions {
    VideoRequestDeliveryMode deliveryMode = VideoRequestDeliveryMode::Automatic;
    VideoRequestVersion version = VideoRequestVersion::Current;
    bool networkAccessAllowed = false;
    ProgressHandler progressHandler;
};

} // namespace platform::photos
