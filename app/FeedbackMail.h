#pragma once
// The feedback mail every contact action sends: to the support address, with the device
// card attached as "spec.jpg". The callers differ in subject and body (the deep link names
// the app and leaves three empty paragraphs, the screens two) and in what they show when
// no mail can be sent.

#include "platform/foundation/Value.h"
#include "platform/ui/AlertController.h"
#include "vrnkit/ContactUsContent.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class View;
class ViewController;
} // namespace platform::ui

namespace tintora {

enum class FeedbackMailCaller { DeepLink, Settings, SideMenu, Drawer };

class FeedbackMail {
public:
    static constexpr const char* kAttachmentName = "spec.jpg";
    static constexpr const char* kScreenSubject = "Feedback for Tintora";
    static constexpr const char* kDeepLinkBody = "<p><br></p><p><br></p><p><br></p>";
    static constexpr const char* kScreenBody = "<p><br></p><p><br></p>";
    static constexpr const char* kFailedTitle = "Failed";
    static constexpr const char* kNoMailMessage = "Email is not found.";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kSettingsTitle = "Settings";
    static constexpr double kBriefAlertSeconds = 2;
    // How often a brief alert that something covers looks again whether it can go.
    static constexpr double kBriefAlertRetrySeconds = 0.5;

    // The device card as JPEG at quality 1.0, rendered while its view sits hidden in
    // `hostView`; nullopt when no card could be rendered (the mail then goes without it).
    static std::optional<platform::foundation::Data> deviceSpecificationJPEG(platform::ui::View* hostView);
    // The mail's content for a caller, with the attachment when there is one.
    static vrnkit::ContactUsContent content(FeedbackMailCaller caller,
                                            std::optional<platform::foundation::Data> attachment);
    static std::string subject(FeedbackMailCaller caller);

    // "Failed" / "Email is not found." with "Cancel" and "Settings" (which opens the app's
    // settings page when that can be opened), over the current context of `presenter`.
    static std::shared_ptr<platform::ui::AlertController>
    showSettingsAlert(platform::ui::ViewController& presenter);
    // "Failed" and `message`, with an "Ok" button when asked; it dismisses itself two
    // seconds later (or, when a screen was presented over it meanwhile, once that has gone).
    static std::shared_ptr<platform::ui::AlertController>
    showBriefAlert(platform::ui::ViewController& presenter, const std::string& message, bool withOk);

private:
    static void dismissBriefAlert(const std::weak_ptr<platform::ui::AlertController>& alert);
};

} // namespace tintora
