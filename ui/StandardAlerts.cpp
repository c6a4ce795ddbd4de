/*
 * Builds dark alerts through one helper and, except for the network error, presents them animated
 * on the given controller before returning them. The notices with a lone "Ok" button have no
 * handler, so tapping it runs no code here. The discard and network alerts act through handlers,
 * which run only once the user has chosen, well after the function that built them has returned.
 */
#include "ui/StandardAlerts.h"

#include "platform/ui/NavigationController.h"

namespace tintora {

using namespace platform::ui;

namespace {
std::shared_ptr<AlertController> darkAlert(const std::string& title, const std::string& message) {
    auto alert = AlertController::create(title, message, AlertControllerStyle::Alert);
    // Set on the alert itself, so it stays dark whatever style the presenting screen uses.
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    return alert;
}
} // namespace

std::shared_ptr<AlertController> StandardAlerts::showDiscardEditsAlert(ViewController& vc) {
    auto alert = darkAlert("Discard edits", "If you go back now, your image edits will be discarded.");
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Default));
    // The controller presents an alert that holds this handler, so a strong pointer here would let
    // the alert keep the controller alive. If the controller has gone by the time of the tap,
    // nothing happens.
    std::weak_ptr<ViewController> weak = vc.weak_from_this();
    alert->addAction(AlertAction::create("Discard", AlertActionStyle::Destructive, [weak](AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        // A controller shown outside a navigation stack has nothing to pop, so the null check is
        // needed.
        if (auto* nav = self->navigationController()) nav->popViewController(true);
    }));
    vc.presentViewController(alert, true);
    return alert;
}

std::string StandardAlerts::errorMessageFor(const std::optional<platform::services::ServiceError>& error) {
    // The match is on the exact text: "No Face Detected" gives the face hint, while another
    // wording, or no error at all, gives the general message. Changing the service's text means
    // changing kNoFaceDescription too.
    if (error && error->message == kNoFaceDescription) return kFaceHint;
    return kUnprocessableImage;
}

std::shared_ptr<AlertController>
StandardAlerts::showErrorAlertWithError(ViewController& vc,
                                        const std::optional<platform::services::ServiceError>& error) {
    // The error's own text becomes the title and errorMessageFor supplies the body, so a missing
    // face reads "No Face Detected" above the face hint. The fallback title covers only an absent
    // error; an error with an empty message gives an empty title.
    std::string title = error ? error->message : std::string("Something went wrong");
    auto alert = darkAlert(title, errorMessageFor(error));
    alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    vc.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> StandardAlerts::showSavingUnavailableAlert(ViewController& vc,
                                                                            const std::string& message) {
    auto alert = darkAlert(kSavingUnavailableTitle, message);
    alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    vc.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> StandardAlerts::showSaveFailedAlert(ViewController& vc) {
    auto alert = darkAlert(kSaveFailedTitle, kSaveFailedMessage);
    alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    vc.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> StandardAlerts::showBackSaveFailedAlert(ViewController& vc) {
    auto alert = darkAlert(kBackSaveFailedTitle, kBackSaveFailedMessage);
    alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    vc.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> StandardAlerts::networkErrorAlert(std::function<void()> onRetry,
                                                                   std::function<void()> onCancel) {
    return networkErrorAlert("Check your internet connection and try again later.", std::move(onRetry),
                             std::move(onCancel));
}

std::shared_ptr<AlertController> StandardAlerts::networkErrorAlert(const std::string& message,
                                                                   std::function<void()> onRetry,
                                                                   std::function<void()> onCancel) {
    auto alert = darkAlert("Network Error!", message);
    // The retry is the alert's cancel-styled button; leaving is marked destructive.
    alert->addAction(AlertAction::create("Try Again", AlertActionStyle::Cancel, [onRetry](AlertAction&) {
        // Either callback may be left empty, and calling an empty std::function throws, hence the
        // check here and in the cancel handler.
        if (onRetry) onRetry();
    }));
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Destructive, [onCancel](AlertAction&) {
        if (onCancel) onCancel();
    }));
    return alert;
}

} // namespace tintora
