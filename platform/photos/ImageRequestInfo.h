#pragma once
// What accompanies every result of an image, data or video request.

#include "platform/photos/PhotosTypes.h"

#include <optional>

namespace platform::photos {

struct ImageRequestInfo {
    ImageRequestID requestID = kInvalidImageRequestID;
    bool degraded = false;  // a quick, smaller image; the full one follows
    bool cancelled = false; // the request was cancelled (no image)
    bool inCloud = false;   // the item is cloud-only and was not (or could not be) downloaded
    std::optional<PhotosError> error;
};

} // namespace platform::photos
