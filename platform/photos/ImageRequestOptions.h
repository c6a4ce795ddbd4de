#pragma once
// How an image (or image data) request is answered.
//  - deliveryMode: Opportunistic delivers a small degraded image first, then the full one
//    (one result when synchronous); HighQualityFormat delivers the full one only;
//    FastFormat delivers one quick, smaller image (flagged degraded).
//  - resizeMode: the result always fits the target size by the content mode and is never
//    enlarged; None, Fast and Exact give the same pixels here.
//  - networkAccessAllowed: cloud-only items are downloaded (else the request fails "in cloud").
//  - synchronous: the call returns after the result handler has run, on the calling thread.
//  - progressHandler: download progress 0…1 on a background thread; set *stop to cancel.
//    Called once more with the error when the download fails.

#include "platform/photos/ImageRequestInfo.h"
#include "platform/photos/PhotosTypes.h"

#include <functional>
#include <optional>

namespace platform::photos {

using ProgressHandler = std::function<void(double progress, const std::optional<PhotosError>& error,
                                           bool* stop, const ImageRequestInfo& info)>;

struct ImageRequestOptions {
    ImageRequestDeliveryMode deliveryMode = ImageRequestDeliveryMode::Opportunistic;
    ImageRequestResizeMode resizeMode = ImageRequestResizeMode::Fast;
    bool networkAccessAllowed = false;
    bool synchronous = false;
    ProgressHandler progressHandler;
};

} // namespace platform::photos
