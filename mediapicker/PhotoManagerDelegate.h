#pragma once
// How the photo-library gateway reports to the picker controller.

#include "platform/photos/Change.h"

namespace mediapicker {

class PhotoManagerDelegate {
public:
    virtual ~PhotoManagerDelegate() = default;
    virtual void userAuthorized(bool authorized) = 0;
    virtual void showEmptyMediaWarning() = 0;
    virtual void photoLibraryChanged(const platform::photos::Change& change) = 0;
    virtual void hideEmptyMediaWarning() = 0;
    virtual void firstTimeAuthorization() = 0;
    virtual void reloadPhotoCollection(const platform::photos::Change& change) = 0;
    virtual void userAccessFirstTime() = 0;
    // Sent on the thread that answered the first-time request.
    virtual void willStartFetchingAssets() {}
    virtual void didEndStartFetchingAssets() {}
};

} // namespace mediapicker
