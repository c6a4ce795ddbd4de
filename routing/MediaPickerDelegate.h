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
};

} // namespace tintora
