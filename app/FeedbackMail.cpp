/*
 * Builds the feedback mail and the alerts that stand in for it. A caller renders the card with
 * `deviceSpecificationJPEG` and hands the result, present or not, to `content`, which takes its
 * subject from `subject` so that both follow the same caller. The class holds no state: a brief
 * alert is followed only through a weak pointer passed along delayed blocks on the main queue,
 * which end in `dismissBriefAlert`.
 */
#include "app/FeedbackMail.h"

#include "app/DeviceSpecifcationViewController.h"
#include "device/AppInfo.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace tintora {

using namespace platform::ui;
using platform::services::BuildSettings;
namespace log = platform::foundation::log;

std::optional<platform::foundation::Data> FeedbackMail::deviceSpecificationJPEG(View* hostView) {
    auto card = make<DeviceSpecifcationViewController>();
    auto v = card->view();
    // The card is laid out as it would be on screen, but never seen.
    v->setHidden(true);
    if (hostView) hostView->addSubview(v);
    auto image = card->getDeviceSpecificationImage();
    // Taken out before the result is checked, so the early returns below cannot leave the hidden
    // card in the host view.
    v->removeFromSuperview();
    if (!image) {
        log::warning("Feedback mail: the device card could not be rendered; the mail goes without it");
        return std::nullopt;
    }
    auto jpeg = platform::graphics::ImageCodec::jpegData(image, 1.0);
    // A failed encoding shows as an empty buffer, not as an error. Turning it into nullopt keeps a
    // zero-byte attachment out of the mail.
    if (jpeg.empty()) {
        log::warning("Feedback mail: the device card could not be encoded; the mail goes without it");
        return std::nullopt;
    }
    return platform::foundation::Data(jpeg.begin(), jpeg.end());
}

std::string FeedbackMail::subject(FeedbackMailCaller caller) {
    // Without a display name the subject is just the prefix "Feedback for ".
    if (caller == FeedbackMailCaller::DeepLink)
        return "Feedback for " + AppInfo().stringValueForKey(AppInfoKeyDisplayName).value_or("");
    return kScreenSubject;
}

vrnkit::ContactUsContent FeedbackMail::content(FeedbackMailCaller caller,
                                               std::optional<platform::foundation::Data> attachment) {
    vrnkit::ContactUsContent c;
    c.setStrRecipients({BuildSettings::shared().string(BuildSettings::kSupportEmailAddress)});
    c.setStrSubject(subject(caller));
    // A caller added to the enum gets the screen wording here and in `subject` unless it is tested
    // for in both.
    c.setStrMessageBody(caller == FeedbackMailCaller::DeepLink ? kDeepLinkBody : kScreenBody);
    c.setDataAttachment(std::move(attachment));
    c.setMimeType(vrnkit::ContactUsMimeTypeJPEG);
    c.setFileName(kAttachmentName);
    return c;
}

std::shared_ptr<AlertController> FeedbackMail::showSettingsAlert(ViewController& presenter) {
    auto alert = AlertController::create(kFailedTitle, kNoMailMessage);
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    alert->addAction(AlertAction::create(kCancelTitle, AlertActionStyle::Cancel));
    alert->addAction(AlertAction::create(kSettingsTitle, AlertActionStyle::Default, [](AlertAction&) {
        auto& app = Application::shared();
        if (app.canOpenURL(Application::OpenSettingsURLString))
            app.openURL(Application::OpenSettingsURLString);
    }));
    alert->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    presenter.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> FeedbackMail::showBriefAlert(ViewController& presenter,
                                                              const std::string& message, bool withOk) {
    auto alert = AlertController::create(kFailedTitle, message);
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    if (withOk) alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    presenter.presentViewController(alert, true);
    // The delayed block holds the alert weakly, so the timer does not keep alive an alert that was
    // closed early.
    std::weak_ptr<AlertController> weak = alert;
    platform::foundation::dispatch::main().after(kBriefAlertSeconds, [weak] { dismissBriefAlert(weak); });
    return alert;
}

void FeedbackMail::dismissBriefAlert(const std::weak_ptr<AlertController>& weak) {
    auto alert = weak.lock();
    // Ends the chain of retries: the alert has been released, is no longer presented, or is
    // already on its way out, for instance after a tap on "Ok".
    if (!alert || !alert->presentingViewController() || alert->isBeingDismissed()) return;
    // A screen presented over the note meanwhile (a full-screen ad) would be dismissed in its
    // place, and the note, which has no button, would stay for good: it waits for that screen.
    if (alert->presentedViewController()) {
        // Each retry runs all the checks again. An alert covered at 2 s and uncovered at 2.7 s is
        // looked at again at 2.5 s and goes at 3 s.
        platform::foundation::dispatch::main().after(kBriefAlertRetrySeconds,
                                                     [weak] { dismissBriefAlert(weak); });
        return;
    }
    alert->dismissViewController(true);
}

} // namespace tintora
