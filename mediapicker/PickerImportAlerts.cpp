/*
 * Turns failure counts into an alert in two steps. The two counting functions sort failed items by
 * their fetch status, alertTextFor picks title, message and button titles from the counts, and
 * alertFor builds the alert and ties each button to an answer by its title. The button titles are
 * thus the link between the last two steps and must match in both. Nothing is stored here;
 * PickerImportFlow and PickerImageFeed pass everything in.
 */
#include "mediapicker/PickerImportAlerts.h"

#include <algorithm>

namespace mediapicker {

namespace ui = platform::ui;

namespace {

// Every text of the import's alerts, in one place.
struct ImportAlertTexts {
    static constexpr const char* kInaccessibleTitle = "Inaccessible Files!";
    static constexpr const char* kUnsupportedTitleOne = "Unsupported File!";
    static constexpr const char* kUnsupportedTitleMany = "Unsupported Files!";
    static constexpr const char* kUnsupportedOne = "There is an unsupported file";
    static constexpr const char* kUnsupportedMany = "There are some unsupported files";
    static constexpr const char* kCloudOne = "an iCloud file";
    static constexpr const char* kCloudMany = "iCloud files";
    // The first slot takes the unsupported half, the second the cloud half. One unsupported item
    // and three cloud items give "There is an unsupported file and iCloud files. You can connect
    // to a network and retry...".
    static constexpr const char* kMixedSome = "%s and %s. You can connect to a network and retry or you can "
                                              "continue without these inaccessible files.";
    static constexpr const char* kCloudSomeOne = "iCloud downloading was not successful since there is no "
                                                 "internet connection. You can connect to a network "
                                                 "and retry or continue without the iCloud file.";
    static constexpr const char* kCloudSomeMany = "iCloud downloading was not successful since there is no "
                                                  "internet connection. You can connect to a network "
                                                  "and retry or continue without these iCloud files.";
    static constexpr const char* kUnsupportedSomeOne =
        "There is an unsupported file. You can continue without the unsupported file.";
    static constexpr const char* kUnsupportedSomeMany =
        "There are some unsupported files. You can continue without these unsupported files.";
    // The only slot is filled by one of the two texts below, which bring their own full stop, so
    // none stands before the line break.
    static constexpr const char* kMixedNone = "Please choose another file since %s\niCloud downloading was "
                                              "not successful since there is no internet "
                                              "connection. Please connect to a network & try again.";
    // Starts in lower case because it lands in the middle of the sentence in kMixedNone.
    static constexpr const char* kMixedNoneOne = "there is an unsupported file.";
    static constexpr const char* kMixedNoneMany = "there are some unsupported files.";
    static constexpr const char* kCloudNone =
        "iCloud downloading was not successful since there is no internet "
        "connection. Please connect to a network & try again.";
    static constexpr const char* kUnsupportedNone = "Please choose another file to continue.";
};

// Fills up to two "%s" slots in order. The second search starts behind the inserted text, so a
// "%s" inside `a` is left alone. A format with one slot leaves `b` unused, and one with none comes
// back unchanged.
std::string formatImportText(const char* format, const std::string& a, const std::string& b = {}) {
    std::string out = format;
    auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    at = out.find("%s", at == std::string::npos ? 0 : at + a.size());
    if (at != std::string::npos) out.replace(at, 2, b);
    return out;
}

} // namespace

// Chooses first by whether anything is left to go on with, then by which kinds of failure
// occurred. A continue button needs something imported, and Retry needs an offline failure (c >
// 0). Callers come with at least one failure: two zero counts would end in the branches for
// unsupported files.
PickerImportAlerts::AlertText PickerImportAlerts::alertTextFor(bool anyImported, std::int64_t u,
                                                               std::int64_t c) {
    using T = ImportAlertTexts;
    AlertText a;
    if (anyImported) {
        if (c > 0 && u > 0) {
            a.title = T::kInaccessibleTitle;
            a.message = formatImportText(T::kMixedSome, u == 1 ? T::kUnsupportedOne : T::kUnsupportedMany,
                                         c == 1 ? T::kCloudOne : T::kCloudMany);
            a.buttons = {"Continue Anyway", "Retry", "Cancel"};
        } else if (c > 0) {
            // The title stays unset when only cloud items failed; the message carries it all.
            a.message = c == 1 ? T::kCloudSomeOne : T::kCloudSomeMany;
            a.buttons = {"Continue", "Retry", "Cancel"};
        } else {
            a.title = u == 1 ? T::kUnsupportedTitleOne : T::kUnsupportedTitleMany;
            a.message = u == 1 ? T::kUnsupportedSomeOne : T::kUnsupportedSomeMany;
            a.buttons = {"Continue", "Cancel"};
        }
    } else {
        if (c > 0 && u > 0) {
            a.title = T::kInaccessibleTitle;
            a.message = formatImportText(T::kMixedNone, u == 1 ? T::kMixedNoneOne : T::kMixedNoneMany);
            a.buttons = {"Cancel", "Retry"};
        } else if (c > 0) {
            a.message = T::kCloudNone;
            a.buttons = {"Cancel", "Retry"};
        } else {
            a.title = u == 1 ? T::kUnsupportedTitleOne : T::kUnsupportedTitleMany;
            a.message = T::kUnsupportedNone;
            // With nothing imported and nothing to retry, the one button is OK, which alertFor
            // wires to the cancel answer.
            a.buttons = {"OK"};
        }
    }
    return a;
}

std::int64_t PickerImportAlerts::numOfInternetFailure(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchNoInternet;
    });
}

// Counts photos as well as videos, since PickerImportRun gives a photo without an image the same
// status.
std::int64_t PickerImportAlerts::numOfUnsupportedVideo(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchUnsupported;
    });
}

// Buttons appear in the order of text.buttons. A title other than "Cancel", "OK" or "Retry" falls
// through to `proceed`, which covers both "Continue" and "Continue Anyway", so a reworded Retry
// would silently continue instead. Each handler keeps its own copy of its answer, because the
// Answers object may be gone when the button is tapped. The function behind each offered button
// must be set, as calling an empty std::function throws.
std::shared_ptr<ui::AlertController> PickerImportAlerts::alertFor(const AlertText& text,
                                                                  const Answers& answers) {
    auto alert = ui::AlertController::create(text.title, text.message);
    for (const auto& title : text.buttons) {
        if (title == "Cancel" || title == "OK") {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Cancel,
                                        [cancel = answers.cancel](ui::AlertAction&) { cancel(); }));
        } else if (title == "Retry") {
            alert->addAction(ui::AlertAction::create(title, ui::AlertActionStyle::Default,
                                                     [retry = answers.retry](ui::AlertAction&) { retry(); }));
        } else {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Default,
                                        [proceed = answers.proceed](ui::AlertAction&) { proceed(); }));
        }
    }
    return alert;
}

} // namespace mediapicker
