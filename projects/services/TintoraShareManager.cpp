/*
 * Runs a save as a chain of asynchronous steps: photo access, folder and storage checks, a short
 * delay, taking the image, the library write and the report to the delegate. Each request gets a
 * number, and every step that resumes later compares its number with the current one, so only the
 * newest request changes state. The share methods build on the result: with a saved image they
 * hand it on, otherwise they start a save and return. The flag m_isSaved, the image
 * m_shareableImage and the event placement are what the steps share.
 */
#include "projects/services/TintoraShareManager.h"
#include "ui/StandardAlerts.h"

#include "engagement/AnalyticsEvent.h"
#include "projects/services/PhotoLibraryManager.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/ShareOperations.h"
#include "projects/services/TintoraProject.h"

#include "engagement/EventTracker.h"
#include "routing/AppStoryboard.h"
#include "routing/ProjectType.h"
#include "routing/RoutingKeys.h"
#include "routing/VRNAccessChecker.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/screens/ShareSheet.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::graphics::Rect;

namespace {
constexpr const char* kStorageTitle = "Not enough storage";
constexpr const char* kStorageMessage = "You can manage your storage in settings.";
// Lets the indicator be drawn before the image work starts.
constexpr double kSaveStartDelay = 0.001;

// Empties the active project's project-image cache so the next read comes from its file.
void emptyActiveProjectImageCache() {
    if (auto project = ProjectManager::shared().activeProject()) project->setInMemoryProjectImage(nullptr);
}
} // namespace

TintoraShareManager& TintoraShareManager::sharedInstance() {
    static TintoraShareManager instance;
    return instance;
}

// The request number is raised, not set back to zero: a callback still waiting from before the
// reset then finds a different number and does nothing. Starting again from zero could let an old
// number match a new request.
void TintoraShareManager::reset() {
    m_isSaved = false;
    m_delegate.reset();
    m_parent.reset();
    m_unsavedImage.reset();
    m_shareTypeActive = TNShareType::SaveAndShare;
    m_shareableImage.reset();
    m_strEventPlacement.clear();
    m_requestDelegate.reset();
    ++m_requestNumber;
}

// The delegate is held weakly, so this is null once the screen is gone; finishRequest then reports
// to nobody.
std::shared_ptr<TintoraShareManagerDelegate> TintoraShareManager::requestDelegate() const {
    return m_requestDelegate.lock();
}

void TintoraShareManager::finishRequest(bool success) {
    if (auto delegate = requestDelegate()) delegate->doPostSavingTasksAsSuccessfull(success);
}

void TintoraShareManager::askForAuthorizationWithCompletion(std::function<void(bool, bool)> completion) {
    VRNAccessChecker::checkPhotoAccessStatusWithCompletion(std::move(completion));
}

void TintoraShareManager::actionSaveProjectFor(TNShareType type) {
    // The result goes to the screen that asked, even if another screen registers meanwhile.
    m_requestDelegate = m_delegate;
    // Example: request 4 waits for the access answer and a second tap makes the number 5. When the
    // answer for 4 arrives, 4 differs from 5 and it stops.
    std::uint64_t request = ++m_requestNumber;
    askForAuthorizationWithCompletion([this, type, request](bool granted, bool showSettings) {
        log::info(log::format("askForAuthorizationWithCompletion %s %s", granted ? "YES" : "NO",
                              showSettings ? "YES" : "NO"));
        // This test comes before anything else, because m_requestDelegate already belongs to the
        // newer request; calling finishRequest here would end that one.
        if (request != m_requestNumber) return;
        if (granted) {
            // Set only after access is granted, so a refused request leaves the earlier type in
            // place.
            m_shareTypeActive = type;
            startSavingWithImage();
            return;
        }
        if (showSettings)
            VRNAccessChecker::showPhotoAccessSettingAlert(AppStoryboard::visibleViewController());
        // A refused request still ends, so the asking screen leaves its saving state.
        finishRequest(false);
    });
}

// Both refusals come before the indicator is switched on, and each still calls
// finishRequest(false). The image is not touched either, so a handed-over image or a project cache
// survives a refusal.
void TintoraShareManager::startSavingWithImage() {
    // Told why, not only that it failed: the library's folder refuses the picture.
    if (auto refusal = ProjectManager::shared().photoLibraryUnavailableMessage()) {
        log::error("TintoraShareManager: the photo library cannot be written to; nothing is saved");
        if (auto screen = AppStoryboard::visibleViewController())
            StandardAlerts::showSavingUnavailableAlert(*screen, *refusal);
        finishRequest(false);
        return;
    }
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        VRNAccessChecker::showNotEnoughStorageSettingAlert(kStorageTitle, kStorageMessage, nullptr);
        finishRequest(false);
        return;
    }
    if (auto delegate = requestDelegate()) delegate->activeSavingProgressViews(true, false);
    // The number is kept for the delayed call, as another request or a reset may come in before
    // the timer fires.
    std::uint64_t request = m_requestNumber;
    dispatch::main().after(kSaveStartDelay, [this, request] {
        if (request == m_requestNumber) saveImage();
    });
}

void TintoraShareManager::saveImage() {
    // Until this request reaches the library, nothing counts as saved.
    m_isSaved = false;
    auto content = getSavableContent();
    // No content means no project and no handed-over image, a failed project save, an unsupported
    // project type or an image that could not be loaded.
    if (!content) {
        finishRequest(false);
        return;
    }
    // The image is shareable from here on but not yet saved. m_shareableImage alone therefore does
    // not prove a finished save, which is why the share methods test m_isSaved too.
    m_shareableImage = content;
    saveImageToLibrary(m_shareableImage);
}

TintoraShareManager::ImagePtr TintoraShareManager::getSavableContent() {
    auto project = ProjectManager::shared().activeProject();
    if (!project) {
        // The handed-over image serves one save: it is taken out here, so a second request without
        // an active project needs a new one or ends with false.
        auto image = m_unsavedImage;
        m_unsavedImage.reset();
        return image;
    }
    // A project whose save could not write its files is kept as it was last saved: what it
    // holds now is not what the user just made, so nothing goes to the library.
    if (project->lastSaveFailed()) {
        log::error("TintoraShareManager: the project was not saved; nothing is saved to the library");
        return nullptr;
    }
    switch (project->projectType()) {
    case ProjectTypeTintora: {
        auto tintora = std::dynamic_pointer_cast<TintoraProject>(project);
        if (!tintora) return nullptr;
        auto image = tintora->editedImage();
        // Drops only the cached copy. With null, setEditedImage returns before any write, so the
        // edited file stays on disk, and the local pointer keeps the image alive for the caller.
        tintora->setEditedImage(nullptr);
        return image;
    }
    case ProjectTypeCollage:
    case ProjectTypePhotoEditor: {
        // The same take-and-empty step for the other editors: the next projectImage() call cannot
        // be answered from this cached copy.
        auto image = project->projectImage();
        project->setInMemoryProjectImage(nullptr);
        return image;
    }
    default:
        return nullptr;
    }
}

void TintoraShareManager::saveImageToLibrary(const ImagePtr& image) {
    std::uint64_t request = m_requestNumber;
    PhotoLibraryManager().saveContentToPhotoLibrary(
        image, [this, request](std::optional<PhotoLibraryManager::SaveError> error) {
            // The library answers on its own queue; state and screens change on the main thread.
            dispatch::main().async([this, request, error] {
                // Checked again on the main thread, not in the library's callback, since the
                // number may change while this block waits in the queue.
                if (request != m_requestNumber) return;
                if (error) {
                    log::info("Image Save Status: ShowError");
                    m_isSaved = false;
                    finishRequest(false);
                    return;
                }
                log::info("Image Save Status: Succesfull");
                m_isSaved = true;
                // Saves started by a share tap clear the placement first and so send no event;
                // only these two placements are counted.
                if (m_strEventPlacement == "TOP_BAR" || m_strEventPlacement == "SHARE_MENU") {
                    platform::foundation::Dictionary attributes{
                        {EventAttributeKey::kPlacement, m_strEventPlacement}};
                    // The type is added only when the active project has one; a save of a
                    // handed-over image is tagged with its placement alone.
                    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
                        attributes[RoutingKey::kType] = *kind;
                    EventTracker::tagEvent(AnalyticsEvent::kPhotoSaved, attributes);
                }
                finishRequest(true);
            });
        });
}

void TintoraShareManager::requestToSaveImageFor(TNShareType type) {
    platform::foundation::Dictionary attributes{{EventAttributeKey::kPlacement, std::string("SHARE_MENU")}};
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
        attributes[RoutingKey::kType] = *kind;
    EventTracker::tagEvent(AnalyticsEvent::kSaveClicked, attributes);
    m_strEventPlacement = "SHARE_MENU";
    // Must come before the save, which reads the project image through the same cache; otherwise
    // an older copy in memory could go to the library instead of the file's content.
    emptyActiveProjectImageCache();
    actionSaveProjectFor(type);
}

// The type SaveAndShare is what checkShareOption later looks for to go on to the share sheet. The
// placement is emptied so that a value left by an earlier save does not tag this one.
void TintoraShareManager::saveFirstForShare() {
    m_strEventPlacement.clear();
    emptyActiveProjectImageCache();
    actionSaveProjectFor(TNShareType::SaveAndShare);
}

void TintoraShareManager::shareToSocialMedia(const Rect& anchor) {
    // A first tap only starts the save and returns. The sheet opens on a later call, for instance
    // through checkShareOption, when both the flag and the image are set.
    if (!m_isSaved || !m_shareableImage) {
        saveFirstForShare();
        return;
    }
    auto parent = parentViewController();
    if (!parent) {
        log::warning("Share sheet: no screen to present it");
        return;
    }
    auto sheet = platform::services::ShareSheet::create({m_shareableImage});
    sheet->popoverPresentation.sourceView = parent->view().get();
    if (platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad)
        sheet->popoverPresentation.sourceRect = anchor;
    parent->presentViewController(sheet, true);
}

void TintoraShareManager::checkShareOption(const Rect& anchor) {
    if (m_shareTypeActive == TNShareType::SaveAndShare) sharedInstance().shareToSocialMedia(anchor);
}

// Tests only the flag, as getMediaShareURL answers null when there is no image. The order of the
// two steps matters: asking canShareToInstagram first avoids putting a picture in the library for
// an app that is missing.
void TintoraShareManager::shareToInstagram() {
    if (!m_isSaved) {
        // Nothing is saved for a hand-off that cannot happen; the user hears what is missing.
        if (!ShareOperations::shared().canShareToInstagram(parentViewController())) return;
        saveFirstForShare();
        return;
    }
    auto file = getMediaShareURL();
    if (!file) {
        log::error("Instagram share: the image file could not be written");
        return;
    }
    ShareOperations::shared().instagramShare(file, parentViewController());
}

void TintoraShareManager::shareToTwitter() {
    if (!m_isSaved || !m_shareableImage) {
        if (!ShareOperations::shared().canShareToTwitter(parentViewController())) return;
        saveFirstForShare();
        return;
    }
    // Twitter gets the image in memory, so no file is written here, unlike for Instagram.
    ShareOperations::shared().twitter(ShareOperations::kSourceComposeWithImage, m_shareableImage,
                                      parentViewController());
}

std::shared_ptr<ShareImageFile> TintoraShareManager::getMediaShareURL() {
    if (!m_shareableImage) return nullptr;
    std::string error;
    // The reason for a failure is logged here, because the caller only sees null.
    auto file = ShareImageFile::create(m_shareableImage, &error);
    if (!file) log::error("Share image file: " + error);
    return file;
}

} // namespace tintora
