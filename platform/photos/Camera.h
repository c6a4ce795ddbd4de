#pragma once
// The camera. This machine has none: `isCameraAvailable()` is false, so the app's capture
// paths report "no camera". Authorisation still works as a setting of the host, so every
// permission path can be driven.

#include "platform/photos/PhotosTypes.h"

#include <functional>

namespace platform::photos {

class Camera {
public:
    static bool isCameraAvailable();
    static AuthorizationStatus authorizationStatus();
    // Not determined: answers with the host's prompt answer (default: refused) and keeps it;
    // otherwise answers the stored decision. `completion(granted)` runs on a background queue.
    static void requestAccess(std::function<void(bool granted)> completion);

    // Host and test settings.
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setPromptAnswer(bool granted);
};

} // namespace platform::photos
