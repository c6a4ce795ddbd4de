// Saving the project image to the photo library and sharing it.

#include "projects/screens/SelectedProjectViewController.h"

#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "projects/services/PhotoLibraryManager.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/ShareImageFile.h"
#include "projects/services/ShareOperations.h"
#include "projects/services/TintoraProject.h"
#include "routing/ProjectType.h"
#include "routing/VRNAccessChecker.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/services/screens/ShareSheet.h"
#include "platform/ui/Application.h"

namespace tintora {

using namespace platform::ui;
namespace foundation = platform::foundation;
namespace log = platform::foundation::log;

// ---------------------------------------------------------------- saving

void SelectedProjectViewController::blockTouches() {
    // The screen's own count pairs its begin and end calls.
    ++m_touchBlocks;
    Application::shared().beginIgnoringInteractionEvents();
}

void SelectedProjectViewController::unblockTouches() {
    // An extra call does nothing, so this screen cannot end a block that it did not begin.
    if (m_touchBlocks <= 0) return;
    --m_touchBlocks;
    Application::shared().endIgnoringInteractionEvents();
}

void SelectedProjectViewController::actionSaveProjectFor(const std::shared_ptr<Button>& button) {
    // One save at a time: the running one owns the status area and the touch block.
    if (m_saving) return;
    // Held weakly because the answer may come after the screen has closed; nothing is saved then.
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    VRNAccessChecker::checkPhotoAccessStatusWithCompletion(
        [weakSelf, button](bool granted, bool showSettings) {
            log::info(std::string("askForAuthorizationWithCompletion ") + (granted ? "YES" : "NO") + " " +
                      (showSettings ? "YES" : "NO"));
            auto self = weakSelf.lock();
            if (!self) return;
            if (granted) {
                // Remembered so that checkShareOption can repeat the same button's action after
                // the save.
                self->m_btnSaveFor = button;
                self->startSaving();
            }
            if (showSettings) {
                if (auto d = self->spDelegate.lock()) d->showSettingAlert(self);
            }
        });
}

void SelectedProjectViewController::startSaving() {
    // Checked again because the access answer may come later: two taps can both pass the first
    // check while it is pending, and the second then stops here.
    if (m_saving) return;
    // Tested before the saving state is shown, so this way out has no touch block to undo.
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        VRNAccessChecker::showNotEnoughStorageSettingAlert(
            "Not enough storage", "You can manage your storage in settings.", nullptr);
        return;
    }
    showSavingState();
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    // Queued instead of called, so the main queue can show the saving state before the picture is
    // fetched.
    foundation::dispatch::main().after(kWriteStepDelay, [weakSelf] {
        if (auto self = weakSelf.lock()) self->writeStep();
    });
}

void SelectedProjectViewController::showSavingState() {
    // From here on the save has to end in doPostSavingTasksAsSuccessfull, which alone clears
    // m_saving and lifts the touch block. A missing picture, the library's answer and the timeout
    // each lead there; a new early return in between would leave the screen blocked.
    m_saving = true;
    blockTouches();
    auto self = std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    View::animateWithDuration(kSavingFadeDuration, [self] {
        for (const auto& v : {self->viewEditContainer, self->viewDeleteContainer, self->viewShareContainer,
                              static_cast<ViewPtr>(self->btnDown)})
            v->setAlpha(0.3);
    });
    saveProgressActivity->setHidden(false);
    saveProgressActivity->startAnimating();
    lblSaveStatus->setText(kStatusSaving);
    imgSaveSuccess->setHidden(true);
}

void SelectedProjectViewController::writeStep() {
    ImagePtr image;
    // A missing project, or a kind other than these three, leaves `image` null and ends as a
    // failed save. In each branch the picture is fetched before its cache is dropped, and the
    // local pointer holds it for the write.
    if (auto project = ProjectManager::shared().projectAtIndex(intSelectedProject)) {
        const auto kind = project->projectType();
        if (kind == ProjectTypeTintora) {
            if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project)) {
                image = tintora->editedImage();
                tintora->setEditedImage(nullptr); // drops the cache; the file stays
            }
        } else if (kind == ProjectTypeCollage || kind == ProjectTypePhotoEditor) {
            image = project->projectImage();
            project->setProjectImage(nullptr); // drops the cache; the file stays
        }
    }
    if (!image) {
        doPostSavingTasksAsSuccessfull(false);
        return;
    }
    // Stays false until the library confirms the write, so a share cannot rely on an earlier save
    // of another picture.
    isSaved = false;
    m_shareableImage = image;

    // Numbers this write so that the library's answer and the timeout, which share `report`,
    // cannot both count. If the write is number 5, the first report finishes it and raises the
    // counter to 6; the second still carries 5 and is dropped.
    const unsigned long generation = ++m_writeGeneration;
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    using SaveError = PhotoLibraryManager::SaveError;
    auto report = [weakSelf, generation](std::optional<SaveError> error) {
        auto self = weakSelf.lock();
        if (!self || generation != self->m_writeGeneration || !self->m_saving) return;
        self->imageDidFinishSavingWithError(error);
    };
    // A library that never answers must not keep the app deaf to touches.
    foundation::dispatch::main().after(kWriteTimeout, [report] {
        // Goes through the same check as a real answer, so it has no effect once the write has
        // been reported or a newer one has begun.
        report(SaveError{platform::photos::kPhotosErrorDomain, kNoAnswerCode,
                         "no answer from the photo library"});
    });
    PhotoLibraryManager writer;
    writer.saveContentToPhotoLibrary(image, [report](std::optional<SaveError> error) {
        // The writer answers on the library's queue; the screen changes only on main.
        foundation::dispatch::main().async([report, error] { report(error); });
    });
}

void SelectedProjectViewController::imageDidFinishSavingWithError(
    const std::optional<PhotoLibraryManager::SaveError>& error) {
    // Needed besides m_saving, which stays true until the finish delay is over and would let a
    // second report through in that time.
    ++m_writeGeneration; // later reports of this write are stale
    // Every error is a failure, whatever its code: an error code of -1 is no proof that
    // the image reached the album.
    if (error) {
        log::info("ERROR " + std::to_string(error->code) + " " +
                  (error->message.empty() ? std::string("write failed") : error->message));
        doPostSavingTasksAsSuccessfull(false);
        return;
    }
    isSaved = true;
    // Saves with another placement send no event. readyToShareOrSave clears the placement, so a
    // save made for a share is not reported under an earlier one.
    if (strEventPlacement == kPlacementTopBar || strEventPlacement == kPlacementShareMenu) {
        EventTracker::tagEvent(
            AnalyticsEvent::kPhotoSaved,
            withType({{EventAttributeKey::kPlacement, strEventPlacement}}, shownProjectType()));
    }
    doPostSavingTasksAsSuccessfull(true);
}

void SelectedProjectViewController::doPostSavingTasksAsSuccessfull(bool success) {
    std::weak_ptr<SelectedProjectViewController> weakSelf =
        std::static_pointer_cast<SelectedProjectViewController>(shared_from_this());
    // m_saving and the touch block last through this delay, so no second save can start between
    // the library's answer and the result on screen.
    foundation::dispatch::main().after(kFinishDelay, [weakSelf, success] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->saveProgressActivity->stopAnimating();
        self->lblSaveStatus->setText(success ? kStatusSaved : kStatusFailed);
        self->imgSaveSuccess->setImage(iconNamed(success ? kImageSaved : kImageFailed));
        self->viewSaveContainer->userInteractionEnabled = false;
        self->imgSaveSuccess->setHidden(false);
        if (self->m_boolEnableCheckShareOption) {
            // Queued, so it runs after m_saving is cleared below. Called directly, it would find
            // the save still running, and any save it needed would return at once.
            foundation::dispatch::main().after(kShareFollowUpDelay, [weakSelf] {
                if (auto s = weakSelf.lock()) s->checkShareOption();
            });
        }
        // Undoes the fade to 0.3 made by showSavingState, so both lists must name the same views.
        View::animateWithDuration(kSavingFadeDuration, [self] {
            for (const auto& v : {self->viewEditContainer, self->viewDeleteContainer,
                                  self->viewShareContainer, static_cast<ViewPtr>(self->btnDown)})
                v->setAlpha(1.0);
        });
        self->m_saving = false;
        self->unblockTouches();
    });
}

// ---------------------------------------------------------------- sharing

void SelectedProjectViewController::btnSharePressed(Button* sender) {
    if (m_closing) return;
    // Asks for the share to be repeated after a save. With no saved picture the path is: save,
    // finish, checkShareOption, then this button's action again, which now finds the picture and
    // shares it. With one already saved the share happens at once.
    m_boolEnableCheckShareOption = true;
    runShareAction(sender);
}

void SelectedProjectViewController::checkShareOption() {
    // Cleared before the action runs, so if that has to save once more, no further follow-up is
    // queued and the two cannot loop.
    m_boolEnableCheckShareOption = false;
    runShareAction(m_btnSaveFor.get());
}

void SelectedProjectViewController::runShareAction(Button* button) {
    // Also covers a follow-up for which no button was remembered.
    if (!button) return;
    // A hand-off that cannot happen (no connection, the app missing) says so before anything
    // is written to the library.
    ViewControllerPtr presenter =
        parentViewController() ? parentViewController()->shared_from_this() : nullptr;
    // Only these two buttons have a condition to meet; the others count as ready.
    const bool handOffReady =
        button == btnTwitter.get()     ? ShareOperations::shared().canShareToTwitter(presenter)
        : button == btnInstagram.get() ? ShareOperations::shared().canShareToInstagram(presenter)
                                       : true;
    if (!handOffReady) {
        // Withdraws the request made by btnSharePressed, or a later plain save would set off this
        // share.
        m_boolEnableCheckShareOption = false;
        return;
    }
    // The button is compared by address. Each branch shares only when a saved picture is at hand;
    // otherwise readyToShareOrSave has started a save and the share waits for the follow-up.
    if (button == btnInstagram.get()) {
        if (readyToShareOrSave(button)) shareOnInstagram();
    } else if (button == btnFb.get()) {
        if (readyToShareOrSave(button)) shareWithActivitySheet();
    } else if (button == btnTwitter.get()) {
        if (readyToShareOrSave(button)) shareOnTwitter();
    }
}

bool SelectedProjectViewController::readyToShareOrSave(Button* button) {
    // Every share needs the image last written; `isSaved` can outlive it from an earlier
    // opening, so the image itself is checked too.
    if (isSaved && m_shareableImage) return true;
    // Starts a save and answers false, so the caller must not share now. The picture held for the
    // active project is dropped first, and writeStep then fetches the one to write.
    strEventPlacement.clear();
    dropActiveProjectImage();
    actionSaveProjectFor(buttonFor(button));
    return false;
}

void SelectedProjectViewController::shareWithActivitySheet() {
    // runShareAction calls this, like the two methods below, only after readyToShareOrSave has
    // answered true, which is why m_shareableImage is used without a null check.
    auto sheet = platform::services::ShareSheet::create(std::vector<ImagePtr>{m_shareableImage});
    auto root = view();
    sheet->modalPresentationStyle = ModalPresentationStyle::Popover;
    sheet->popoverPresentation.sourceView = root.get();
    if (isPad()) {
        if (lblSaveStatus)
            sheet->popoverPresentation.sourceRect =
                lblSPShare->convertRectTo(lblSPShare->bounds(), root.get());
        else {
            // The middle of the screen at half its size: 1024 by 768 gives x 256, y 192, width 512
            // and height 384.
            const Size s = screenSize();
            sheet->popoverPresentation.sourceRect =
                Rect(s.width / 4, s.height / 4, s.width / 2, s.height / 2);
        }
    }
    modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    presentViewController(sheet, true);
}

void SelectedProjectViewController::shareOnTwitter() {
    // Null when this screen has no parent, the same presenter that the check in runShareAction was
    // given.
    ViewControllerPtr presenter =
        parentViewController() ? parentViewController()->shared_from_this() : nullptr;
    ShareOperations::shared().twitter(ShareOperations::kSourceComposeWithImage, m_shareableImage, presenter);
}

void SelectedProjectViewController::shareOnInstagram() {
    // A private, uniquely named file for each hand-off instead of a fixed public one.
    std::string error;
    auto file = ShareImageFile::create(m_shareableImage, &error);
    // Without a file there is nothing to hand over; the reason goes to the log and the screen
    // stays as it is.
    if (!file) {
        log::error("Instagram share file: " + error);
        return;
    }
    ViewControllerPtr presenter =
        parentViewController() ? parentViewController()->shared_from_this() : nullptr;
    ShareOperations::shared().instagramShare(file, presenter);
}

} // namespace tintora
