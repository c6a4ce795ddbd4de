// Done on the picker: the picked items imported in strip order (PickerImportRun does the
// requests), failures reported in one alert that offers to continue without them, retry
// them, or cancel.

#include "mediapicker/ReachabilityNotification.h"
#include "mediapicker/VRNMediaPickerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertController.h"

#include <algorithm>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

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
    // Takes two phrases: the unsupported one first, which opens the sentence and so starts with a
    // capital, then the cloud one.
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
    // Takes one phrase, set in the middle of a sentence; that is why the two texts made for it
    // start in lower case and bring their own full stop.
    static constexpr const char* kMixedNone = "Please choose another file since %s\niCloud downloading was "
                                              "not successful since there is no internet "
                                              "connection. Please connect to a network & try again.";
    static constexpr const char* kMixedNoneOne = "there is an unsupported file.";
    static constexpr const char* kMixedNoneMany = "there are some unsupported files.";
    static constexpr const char* kCloudNone =
        "iCloud downloading was not successful since there is no internet "
        "connection. Please connect to a network & try again.";
    static constexpr const char* kUnsupportedNone = "Please choose another file to continue.";
};

// Fills the first two "%s" of format with a and b. The second search starts behind the inserted
// text, so a "%s" inside a is left alone: in kMixedSome with "There is an unsupported file", 28
// characters put in at 0, it resumes at 28. A format with one placeholder ignores b.
std::string formatImportText(const char* format, const std::string& a, const std::string& b = {}) {
    std::string out = format;
    auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    at = out.find("%s", at == std::string::npos ? 0 : at + a.size());
    if (at != std::string::npos) out.replace(at, 2, b);
    return out;
}

} // namespace

// Chooses title, message and buttons from u unsupported and c cloud failures. Continuing is
// offered only when anyImported is true, and Retry only when c is above 0, since an unsupported
// file would fail again. With something imported, u = 1 and c = 3 give "There is an unsupported
// file and iCloud files. ..." with Continue Anyway, Retry and Cancel. The callers pick each
// button's action by its title, so a renamed title has to be changed there too.
VRNMediaPickerController::AlertText VRNMediaPickerController::alertTextFor(bool anyImported, std::int64_t u,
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
            a.buttons = {"OK"};
        }
    }
    return a;
}

// Counts by the status the last fetch left on each item, so it is meaningful only once the run has
// finished. A failure with neither of the two counted statuses is in neither number. The list must
// hold no null items.
std::int64_t VRNMediaPickerController::numOfInternetFailure(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchNoInternet;
    });
}

std::int64_t VRNMediaPickerController::numOfUnsupportedVideo(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchUnsupported;
    });
}

bool VRNMediaPickerController::isNetConnnected() {
    return ReachabilityNotification::sharedMonitor(true)->probeNow();
}

// Makes the import run on first use and returns the same one afterwards, so its imported and
// failed lists last from Done through Retry to the hand-over. viewProgress is handed over at that
// first call and has to be set by then.
std::shared_ptr<PickerImportRun> VRNMediaPickerController::importer() {
    if (importRun) return importRun;
    // The controller owns the run and the run owns the hooks; a strong pointer in them would form
    // a cycle and neither would be freed.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImportRun::Hooks hooks;
    hooks.cloudImageArrived = [self](const MediaPtr& media) {
        auto s = self();
        if (!s) return;
        // A cloud photo's image reaches the feed here, once it was downloaded.
        const std::string id = media->getMediaIdentifier().value_or("");
        // An id already in m_fed has given the host its image, so it is not sent twice. The id is
        // added only when a host is there to take the image.
        if (s->m_fed.count(id)) return;
        if (auto host = s->collageDelegate.lock()) {
            s->m_fed.insert(id);
            host->updateImagWithFullResImage(media->getMediaImage(), id);
        }
    };
    hooks.finished = [self] {
        if (auto s = self()) s->finalizeDone();
    };
    hooks.isNetConnected = [self] {
        auto s = self();
        return s && s->isNetConnnected();
    };
    importRun = std::make_shared<PickerImportRun>(std::move(hooks), viewProgress);
    return importRun;
}

// Starts the import. The button stays off until finalizeDone turns it on again, so a second tap
// cannot start another run over the first.
void VRNMediaPickerController::btnDonePressed() {
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    // The import and the hand-over follow the strip's order.
    std::vector<MediaPtr> items;
    // Kept parallel to items: order[i] is the identifier of items[i], so the two must be filled
    // together.
    std::vector<std::string> order;
    // An item counts only if the dictionary holds this very object under its id; a strip entry
    // whose id now belongs to another object is passed over.
    for (const auto& m : *selectedMedia)
        if (auto id = m->getMediaIdentifier(); id && dicPickedModel.count(*id) && dicPickedModel[*id] == m) {
            items.push_back(m);
            order.push_back(*id);
        }
    // Picks that are not in the strip follow at the end. With the strip B, A and the dictionary A,
    // B, C the import order is B, A, C.
    for (const auto& [id, m] : dicPickedModel)
        if (std::find(items.begin(), items.end(), m) == items.end()) {
            items.push_back(m);
            order.push_back(id);
        }
    importer()->start(std::move(items), std::move(order), imageSize);
}

// Runs when the import reports its end. Cancelling is tested first, so a cancelled run drops the
// selection and neither delivers nor shows an alert. Without failures the result goes straight to
// the host; otherwise the alert decides.
void VRNMediaPickerController::finalizeDone() {
    btnDone->userInteractionEnabled = true;
    auto run = importer();
    if (run->isCancelling()) {
        clearSelections();
        return;
    }
    if (run->arrUnsuccessfulMedia.empty()) {
        didFinishPickingMediaInfo();
        return;
    }
    const auto u = numOfUnsupportedVideo(run->arrUnsuccessfulMedia);
    const auto c = numOfInternetFailure(run->arrUnsuccessfulMedia);
    // Whether anything was imported is read from the run's list of successes, not from the number
    // of picks.
    const auto text = alertTextFor(!run->arrPickedModel.empty(), u, c);
    auto alert = ui::AlertController::create(text.title, text.message);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    // The title alone selects the action. Whatever is not Cancel, OK or Retry, here "Continue" and
    // "Continue Anyway", delivers the items that did import.
    for (const auto& title : text.buttons) {
        if (title == "Cancel" || title == "OK") {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Cancel, [self](ui::AlertAction&) {
                    if (auto s = self()) s->cancelAction();
                }));
        } else if (title == "Retry") {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
                    if (auto s = self()) s->retryAction();
                }));
        } else {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
                    if (auto s = self()) s->didFinishPickingMediaInfo();
                }));
        }
    }
    presentViewController(alert, true);
}

// Runs the failed items again and keeps the ones already imported. The failures are put back
// before anything else, and the cancel mark is cleared before the run starts.
void VRNMediaPickerController::retryAction() {
    auto run = importer();
    run->requeueFailed();
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    run->clearCancel();
    // Counted after requeueFailed, so a change it makes to the list is included. With 3 items
    // imported the run starts from index 2 and count 3; with none, from -1 and 0.
    const auto n = static_cast<std::int64_t>(run->arrPickedModel.size());
    run->startSyncOperationForIndex(n - 1, n);
}

void VRNMediaPickerController::didFinishPickingMediaInfo() {
    // A copy, so that a reset of the run during the host's callback cannot change the list it is
    // reading.
    const std::vector<MediaPtr> delivered = importer()->arrPickedModel;
    if (auto d = pickerControllerDelegate.lock())
        d->mediaPickerDidFinishPickingMediaWithInfo(this, delivered);
    okAction();
}

// Only tells the run to cancel. The selection is cleared in finalizeDone, when the run finishes
// and still says it is cancelling.
void VRNMediaPickerController::cancelDownload() {
    importer()->cancel();
}

} // namespace mediapicker
