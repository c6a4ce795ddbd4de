/*
 * Decides from the camera permission whether to open the camera, ask first or explain how to allow
 * it. presentCameraOn stores the page, callback and media type in the single shared presenter, and
 * the later steps read them from there. A new request therefore replaces the stored values of the
 * one before.
 */
#include "mediapicker/CameraPresenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/photos/Camera.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace ph = platform::photos;

// Created on first use and never destroyed, so a late permission answer can still reach it while
// the program exits.
CameraPresenter& CameraPresenter::sharedInstance() {
    static CameraPresenter* instance = new CameraPresenter();
    return *instance;
}

void CameraPresenter::presentCameraOn(const std::shared_ptr<ui::ViewController>& presenting,
                                      CaptureInfo capture, std::int64_t type) {
    // Everything is stored before presentCamera, because the permission answer may arrive long
    // after this call returns.
    presentingViewController = presenting;
    captureInfo = std::move(capture);
    mediaType = type;
    presentCamera();
}

void CameraPresenter::presentCamera() {
    switch (ph::Camera::authorizationStatus()) {
    case ph::AuthorizationStatus::Restricted:
    case ph::AuthorizationStatus::Denied:
        showAlert();
        break;
    case ph::AuthorizationStatus::NotDetermined:
        // The answer is passed to the main queue because both outcomes present an alert. Only the
        // flag is captured; the presenter is looked up again.
        ph::Camera::requestAccess([](bool granted) {
            platform::foundation::dispatch::main().async([granted] {
                auto& self = CameraPresenter::sharedInstance();
                if (granted)
                    self.showCamera();
                else
                    self.showAlert();
            });
        });
        break;
    case ph::AuthorizationStatus::Authorized:
        showCamera();
        break;
    default:
        break;
    }
}

void CameraPresenter::showAlert() {
    // Without a page to present on, nothing is shown.
    if (!presentingViewController) return;
    auto alert =
        ui::AlertController::create("", "You can allow this app to access your camera in privacy settings.");
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Default));
    alert->addAction(ui::AlertAction::create("Settings", ui::AlertActionStyle::Default, [](ui::AlertAction&) {
        auto& app = ui::Application::shared();
        const std::string settings = CameraPresenter::kOpenSettingsURLString;
        if (app.canOpenURL(settings)) app.openURL(settings);
    }));
    presentingViewController->presentViewController(alert, true);
}

void CameraPresenter::presentDefaultCamera() {
    if (!presentingViewController) return;
    // No camera is attached to this machine: say so instead of opening one.
    auto alert = ui::AlertController::create("No Camera", "This device has no camera.");
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Cancel));
    presentingViewController->presentViewController(alert, true);
}

std::vector<std::string> CameraPresenter::setMediaType() const {
    switch (mediaType) {
    case 0:
        return {kMovieType, kImageType};
    case 1:
        return {kImageType};
    case 2:
        return {kMovieType};
    default:
        // Any other value yields an empty list, not a default kind.
        return {};
    }
}

void CameraPresenter::imagePickerControllerDidFinishPickingMediaWithInfo(const CameraCapture& info) {
    // Calling an empty std::function would throw, so a request without a callback is skipped.
    if (captureInfo) captureInfo(info);
}

} // namespace mediapicker
