/*
 * Answers camera questions from the shared AccessSettings, with no device behind them, and
 * delivers the access answer through the global dispatch queue.
 */
#include "platform/photos/Camera.h"

#include "platform/foundation/Dispatch.h"
#include "platform/photos/AccessSettings.h"

namespace platform::photos {

bool Camera::isCameraAvailable() {
    return false;
}

AuthorizationStatus Camera::authorizationStatus() {
    return AccessSettings::shared().cameraStatus();
}

void Camera::requestAccess(std::function<void(bool)> completion) {
    const AuthorizationStatus status = AccessSettings::shared().answerCameraPrompt();
    // The prompt has been answered by now, so a call without a completion still settles the
    // status.
    if (!completion) return;
    foundation::dispatch::global().async([completion = std::move(completion), status] {
        completion(status == AuthorizationStatus::Authorized);
    });
}

void Camera::setAuthorizationStatus(AuthorizationStatus status) {
    AccessSettings::shared().setCameraStatus(status);
}

void Camera::setPromptAnswer(bool granted) {
    AccessSettings::shared().setCameraPromptAnswer(granted);
}

} // namespace platform::photos
