#pragma once
// The one place that asks for photo-library and camera permission and shows the alerts
// that send the user to the app's page in the system settings.
//
// A completion gets (granted, showSettings): showSettings is true when access had been
// refused before this check, so the caller should offer the settings alert; it is false
// right after the user answered the platform's prompt. Limited photo access counts as
// granted.

#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class VRNAccessChecker {
public:
    VRNAccessChecker() = delete;

    using Completion = std::function<void(bool granted, bool showSettings)>;

    // The platform's URL of the app's settings page.
    static constexpr const char* kOpenSettingsURLString = "app-settings:";
    static constexpr const char* kPhotoAlertTitle = "Permission Denied!";
    static constexpr const char* kPhotoAlertMessageFormat =
        "%s does not have access to Photo Library. Open Settings and enable access. Thank you.";

    static void checkPhotoAccessStatusWithCompletion(Completion completion);
    static void checkCameraAccessStatusWithCompletion(Completion completion);

    // Both alerts are presented from the main queue, after the current work.
    static void showPhotoAccessSettingAlert(const platform::ui::ViewControllerPtr& vc);
    // On `vc`, or on the visible screen when it is null.
    static void showNotEnoughStorageSettingAlert(const std::string& title, const std::string& message,
                                                 const platform::ui::ViewControllerPtr& vc);

    // Opens the settings page when the application can open its URL.
    static void openSettings();
};

} // namespace tintora
