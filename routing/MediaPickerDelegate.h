#pragma once
// Hears the outcome of the app's photo picker, on the main thread.

#include "routing/PickerMedia.h"

#include <vector>

namespace tintora {

class MediaPickerDelegate {
public:
    virtual ~MediaPickerDelegate() = default;
    // The picked items; empty when the user cancelled or nothing could be read.
    virtual void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) = 0;
    // The picker has closed and the chosen items are being read.
    virtual void startProcessingMedia() {}
    // The single photo the picker is about to hand on (that very image object), known before
    // the picker has closed, so the steps after it can start their work on it.
    virtual void pickedPhotoAhead(const platform::graphics::ImagePtr& image) { (void)image; }
};

} // namespace tintora
