#pragma once
// The standard alerts every screen can show: the discard-edits question, the error after
// an automatic mask failed, and the network error with retry (returned, not presented).
// All use a dark alert style.

#include "platform/services/ServiceError.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>

namespace tintora {

class StandardAlerts {
public:
    StandardAlerts() = delete;

    static constexpr const char* kFaceHint = "Please select an image with Face";
    static constexpr const char* kUnprocessableImage = "This image can't be processed.";
    static constexpr const char* kNoFaceDescription = "No Face Detected";
    // While the app's folder cannot be written to (the reason goes to the log).
    static constexpr const char* kSavingUnavailableTitle = "Saving is not possible now.";
    static constexpr const char* kSavingUnavailableMessage =
        "The app's folder cannot be written to. Your saved projects can be viewed, but new work "
        "cannot be saved until the folder can be written again.";

    // A save whose files or rows could not be stored (a full disk, the store held by another
    // program): the project keeps its last saved form.
    static constexpr const char* kSaveFailedTitle = "The project could not be saved.";
    static constexpr const char* kSaveFailedMessage =
        "Nothing was changed. Your edits are still here; try again later.";
    // An editor left with Back whose save failed: it has gone, so its edits have too, and the
    // project keeps its last saved form.
    static constexpr const char* kBackSaveFailedTitle = kSaveFailedTitle;
    static constexpr const char* kBackSaveFailedMessage =
        "Your latest changes could not be written (the disk may be full). The project is kept as it was "
        "last saved.";

    static std::shared_ptr<platform::ui::AlertController>
    showDiscardEditsAlert(platform::ui::ViewController& vc);
    static std::shared_ptr<platform::ui::AlertController>
    showSaveFailedAlert(platform::ui::ViewController& vc);
    static std::shared_ptr<platform::ui::AlertController>
    showBackSaveFailedAlert(platform::ui::ViewController& vc);
    static std::shared_ptr<platform::ui::AlertController>
    showErrorAlertWithError(platform::ui::ViewController& vc,
                            const std::optional<platform::services::ServiceError>& error);
    // `message`: which folder cannot be written, when the caller knows.
    static std::shared_ptr<platform::ui::AlertController>
    showSavingUnavailableAlert(platform::ui::ViewController& vc,
                               const std::string& message = kSavingUnavailableMessage);
    static std::shared_ptr<platform::ui::AlertController> networkErrorAlert(std::function<void()> onRetry,
                                                                            std::function<void()> onCancel);
    // The same alert whose message names what went wrong.
    static std::shared_ptr<platform::ui::AlertController> networkErrorAlert(const std::string& message,
                                                                            std::function<void()> onRetry,
                                                                            std::function<void()> onCancel);

    // The error alert's message: the face hint only when the error is the missing face.
    static std::string errorMessageFor(const std::optional<platform::services::ServiceError>& error);
};

} // namespace tintora
