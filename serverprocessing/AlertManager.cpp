/*
 * Builds and presents two system alerts, reporting button taps through callbacks that may be
 * empty. Both functions return the alert they presented, so the caller can keep a handle on it.
 * The answer arrives later, through the callback, not from the return value.
 */
#include "serverprocessing/AlertManager.h"

namespace tintora {

using namespace platform::ui;

std::shared_ptr<AlertController> AlertManager::showDiscardEditsAlert(ViewController& on,
                                                                     std::function<void(bool)> onDiscard) {
    auto alert =
        AlertController::create("Discard edits?", "If you go back now, your image edits will be discarded.");
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Default, [onDiscard](AlertAction&) {
        if (onDiscard) onDiscard(false);
    }));
    // Both buttons reach the same callback: true here means leave and lose the edits, false from
    // Cancel means stay.
    alert->addAction(AlertAction::create("Discard", AlertActionStyle::Default, [onDiscard](AlertAction&) {
        if (onDiscard) onDiscard(true);
    }));
    on.presentViewController(alert, true);
    return alert;
}

std::shared_ptr<AlertController> AlertManager::showKeywordPolicyAlert(ViewController& on,
                                                                      std::function<void()> onOk) {
    auto alert = AlertController::create("", kKeywordPolicyMessage);
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Cancel, [onOk](AlertAction&) {
        if (onOk) onOk();
    }));
    on.presentViewController(alert, true);
    return alert;
}

} // namespace tintora
