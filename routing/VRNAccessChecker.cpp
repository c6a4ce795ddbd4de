/*
 * Asks for photo and camera access and builds the alerts that lead to the settings page. Each
 * check reads the current status: a settled one is answered at once, inside the call, while an
 * undecided one brings up the platform's prompt and is answered later on the main queue. Callers
 * must therefore be ready for the completion to run either before or after the check returns. The
 * alerts are likewise queued on the main queue and hold their screen weakly.
 */
#include "routing/VRNAccessChecker.h"

#include "device/AppInfo.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/photos/Camera.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "routing/AppStoryboard.h"

namespace tintora {

namespace ui = platform::ui;
namespace photos = platform::photos;
namespace fnd = platform::foundation;

namespace {

// The log word of a photo status; limited access reads as authorised, as it does when no
// access level is asked for.
const char* statusLogName(photos::AuthorizationStatus status) {
    switch (status) {
    case photos::AuthorizationStatus::NotDetermined:
        return "PHAuthorizationStatusNotDetermined";
    case photos::AuthorizationStatus::Restricted:
        return "PHAuthorizationStatusRestricted";
    case photos::AuthorizationStatus::Denied:
        return "PHAuthorizationStatusDenied";
    case photos::AuthorizationStatus::Authorized:
    case photos::AuthorizationStatus::Limited:
        return "PHAuthorizationStatusAuthorized";
    }
    // Reached only by a value outside the listed cases. It affects the log word alone, since the
    // checks test the status itself.
    return "PHAuthorizationStatusNotDetermined";
}

bool isGranted(photos::AuthorizationStatus s) {
    return s == photos::AuthorizationStatus::Authorized || s == photos::AuthorizationStatus::Limited;
}

// Puts `name` in place of the first "%s" by cutting the string, not by printf formatting, so a
// percent sign in the name stays plain text. A format without the placeholder comes back
// unchanged.
std::string formatMessage(const char* format, const std::string& name) {
    const std::string f = format;
    const auto at = f.find("%s");
    if (at == std::string::npos) return f;
    std::string out = f.substr(0, at);
    out += name;
    out += f.substr(at + 2);
    return out;
}

} // namespace

void VRNAccessChecker::checkPhotoAccessStatusWithCompletion(Completion completion) {
    auto status = photos::PhotoLibrary::authorizationStatus();
    fnd::log::info(statusLogName(status));
    if (status == photos::AuthorizationStatus::NotDetermined) {
        photos::PhotoLibrary::requestAuthorization([completion](photos::AuthorizationStatus answer) {
            // The answer is moved to the main queue before the completion runs, so a caller may
            // touch its screens there whichever queue the platform replies on.
            fnd::dispatch::main().async([completion, answer] {
                fnd::log::info(statusLogName(answer));
                if (completion) completion(isGranted(answer), false);
            });
        });
        return;
    }
    // The two flags are opposites here: Denied or Restricted gives (false, true), Authorized or
    // Limited gives (true, false). After a prompt the second flag is false even on refusal, so the
    // user is not sent to settings straight after saying no.
    if (completion) completion(isGranted(status), !isGranted(status));
}

void VRNAccessChecker::checkCameraAccessStatusWithCompletion(Completion completion) {
    auto status = photos::Camera::authorizationStatus();
    if (status == photos::AuthorizationStatus::NotDetermined) {
        photos::Camera::requestAccess([completion](bool granted) {
            fnd::dispatch::main().async([completion, granted] {
                if (completion) completion(granted, false);
            });
        });
        return;
    }
    bool granted = isGranted(status);
    if (completion) completion(granted, !granted);
}

void VRNAccessChecker::openSettings() {
    auto& app = ui::Application::shared();
    if (app.canOpenURL(kOpenSettingsURLString)) app.openURL(kOpenSettingsURLString);
}

void VRNAccessChecker::showPhotoAccessSettingAlert(const ui::ViewControllerPtr& vc) {
    // A missing display name becomes an empty string, so the alert is still built.
    auto name = AppInfo().stringValueForKey(AppInfoKeyDisplayName).value_or("");
    auto alert = ui::AlertController::create(kPhotoAlertTitle, formatMessage(kPhotoAlertMessageFormat, name),
                                             ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create("Settings", ui::AlertActionStyle::Default,
                                             [](ui::AlertAction&) { openSettings(); }));
    // The queued block keeps the alert alive but not the screen. If the screen is gone by then, or
    // `vc` was null, nothing is presented.
    std::weak_ptr<ui::ViewController> weakVC = vc;
    fnd::dispatch::main().async([weakVC, alert] {
        if (auto target = weakVC.lock()) target->presentViewController(alert, true);
    });
}

void VRNAccessChecker::showNotEnoughStorageSettingAlert(const std::string& title, const std::string& message,
                                                        const ui::ViewControllerPtr& vc) {
    // The visible screen is looked up now, not when the queued block runs, so the alert belongs to
    // the screen that was showing at the time of the call.
    auto target = vc ? vc : AppStoryboard::visibleViewController();
    if (!target) return;
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("Done", ui::AlertActionStyle::Default));
    alert->addAction(ui::AlertAction::create("Settings", ui::AlertActionStyle::Default,
                                             [](ui::AlertAction&) { openSettings(); }));
    std::weak_ptr<ui::ViewController> weakVC = target;
    fnd::dispatch::main().async([weakVC, alert] {
        if (auto t = weakVC.lock()) t->presentViewController(alert, true);
    });
}

} // namespace tintora
