// Leaving the photo editor (Save, Back) and storing its work when the app goes to the
// background: each renders the final picture once at the 2048 box and stores the project.

#include "photoeditor/PhotoEditViewController.h"

#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "routing/EditorExit.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"
#include "ui/ViewEffects.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/AlertController.h"

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::ImagePtr;

// The edit chain's output goes onto the canvas first and the canvas is then rendered, so the
// result comes from the canvas and not straight from the chain. While a restored look is pending
// and evenWithoutLook is false, nothing is rendered: the caller gets the project's earlier
// picture, or null without a project, and has to check the pending state itself before it stores
// the result as new.
ImagePtr PhotoEditViewController::renderFinalPicture(bool showOnCanvas, bool evenWithoutLook) {
    auto project = activeProject();
    if (!evenWithoutLook && viewPhotoFilter && viewPhotoFilter->isRestoredLookPending()) {
        // The project's look has not arrived: a picture now would lose it. The project's
        // previous picture stays.
        log::warning("The restored filter's look is still missing; the previous picture is kept");
        return project ? project->projectImage() : nullptr;
    }
    // The chain renders with the last parameters it was given, so editParams is handed over right
    // before the image is asked for.
    if (peAllEditManager) peAllEditManager->setParams(editParams);
    ImagePtr edited = peAllEditManager ? peAllEditManager->getEditedImage() : nullptr;
    // A null result leaves the canvas with the image it had, and the render below still goes
    // ahead.
    if (edited) vrZoomableView->updateCanvasWithImage(edited);
    // saveWithBack passes true for Back because it takes a snapshot of the canvas view afterwards;
    // the other callers leave the GPU view as it is, since editing may go on.
    if (showOnCanvas) vrZoomableView->enableGPUImageView(false);
    return vrZoomableView->getCanvasViewForPrinting({kRenderBox, kRenderBox});
}

// Both exits call this before project->save(), so the values read here from the managers belong to
// that save.
void PhotoEditViewController::storeToolRecords() {
    auto project = activeProject();
    if (!project) return;
    project->saveCurveTunes(curveTuneManager->getCurveTunes());
    project->saveLensBlurControls(lensBlurManager->getLensBlurControls());
    project->saveVignettes(vignetteManager->getVignettes());
}

void PhotoEditViewController::btnSavePressed() {
    removeDefaultText();
    deSelectActiveTextAndStickerView();
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    // The weak pointer lets the screen go away during the 0.1 seconds; the save is then dropped.
    dispatch::main().after(0.1, [weak] {
        if (auto s = weak.lock()) s->saveWithBack(false);
    });
}

void PhotoEditViewController::backAction() {
    showTransitionInterstitialInBack();
}

void PhotoEditViewController::showTransitionInterstitialInBack() {
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    EditorExit::backToMenu([weak] {
        if (auto s = weak.lock()) s->backPressedAction();
    });
}

void PhotoEditViewController::backPressedAction() {
    removeDefaultText();
    deSelectActiveTextAndStickerView();
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    dispatch::main().after(0.1, [weak] {
        if (auto s = weak.lock()) s->saveWithBack(true);
    });
}

// Retry asks the filter panel for the look again and saves only if it arrives; a failed retry
// brings this alert back, so it repeats until the user picks another answer. Cancel has no handler
// and stores nothing.
void PhotoEditViewController::showMissingLookAlert() {
    auto alert = ui::AlertController::create(kMissingLookTitle, kMissingLookMessage);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    alert->addAction(ui::AlertAction::create(kMissingLookRetry, ui::AlertActionStyle::Default, [weak](auto&) {
        auto self = weak.lock();
        if (!self || !self->viewPhotoFilter) return;
        self->viewPhotoFilter->retryRestoredLook([weak](bool arrived) {
            auto self = weak.lock();
            if (!self) return;
            if (arrived)
                self->storeAndPresentSave(false);
            else
                self->showMissingLookAlert();
        });
    }));
    alert->addAction(
        ui::AlertAction::create(kMissingLookSaveWithout, ui::AlertActionStyle::Default, [weak](auto&) {
            // True takes renderFinalPicture past its pending check, so the picture is made with
            // the parameters at hand.
            if (auto self = weak.lock()) self->storeAndPresentSave(true);
        }));
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void PhotoEditViewController::showSaveFailedAlert() {
    auto alert = ui::AlertController::create(kSaveFailedTitle, kSaveFailedMessage);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default));
    presentViewController(alert, true);
}

// Rendering and the tool records come before project->save(), and routing comes after it, so a
// failed save ends the method with the texts and stickers still in place. Without a project the
// save is skipped and the picture still goes to the router.
void PhotoEditViewController::storeAndPresentSave(bool withoutLook) {
    auto project = activeProject();
    ImagePtr picture = renderFinalPicture(false, withoutLook);
    imgToTransition = picture;
    storeToolRecords();
    if (project && !project->save()) {
        // Nothing of this save reached the store: no picture is written, no sheet says
        // "Saved", and the editor stays as it is so the user loses nothing on screen.
        log::error("PhotoEditViewController: the project could not be saved");
        if (ProjectManager::shared().savingUnavailableReason())
            StandardAlerts::showSavingUnavailableAlert(*this);
        else
            showSaveFailedAlert();
        return;
    }
    // imgOriginal() reads this image, so it is released only once the save has succeeded; after a
    // failure the editor goes on with it.
    if (project) project->setOriginalImage(nullptr);
    auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
    if (!router || !picture) return;
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    router->routingViewControllerAnimated(shared_from_this(), RoutingInfo::withMedia(picture), true, [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->resetAllWhenExitEditing();
        // The project holds this save; the emptied canvas behind the sheet must not
        // overwrite its picture when the app goes to the background.
        s->m_exitStored = true;
    });
}

void PhotoEditViewController::saveWithBack(bool isBack) {
    auto project = activeProject();
    const bool pending = viewPhotoFilter && viewPhotoFilter->isRestoredLookPending();
    if (!isBack) {
        // A picture without the project's look would not be what the project holds: the
        // user decides, never a silent export of an older picture.
        if (pending)
            showMissingLookAlert();
        else
            storeAndPresentSave(false);
        return;
    }
    ImagePtr picture = renderFinalPicture(isBack);
    // With a pending look the picture is the one the project already holds, so there is nothing
    // new to set.
    if (project && picture && !pending) project->setProjectImage(picture);
    // Taken before resetAllWhenExitEditing clears the texts and stickers, so the transition shows
    // the finished canvas.
    ImagePtr snapshot = ViewEffects::vrn_snapshotView(*vrZoomableView->getCanvasView());
    imgToTransition = snapshot;
    storeToolRecords();
    if (project) {
        project->save();
        project->setOriginalImage(nullptr);
    }
    resetAllWhenExitEditing();
    m_exitStored = true;
    auto router = makeBackRouter ? makeBackRouter() : nullptr;
    // While the look is missing the gallery keeps the previous picture too.
    ImagePtr handed = pending && picture ? picture : snapshot;
    if (router) router->routingViewController(shared_from_this(), RoutingInfo::withMedia(handed));
}

void PhotoEditViewController::beforeBackgroundSave() {
    if (m_exitStored) return;
    auto remembered = ResizeableContainerView::getActiveContainerView();
    const bool pending = viewPhotoFilter && viewPhotoFilter->isRestoredLookPending();
    ImagePtr picture = renderFinalPicture(false);
    auto project = activeProject();
    // With a pending look the thumbnail and picture stay as they were, and only the tool records
    // below are handed to the project.
    if (project && picture && !pending) {
        project->saveThumbImageOnMain(picture);
        project->saveProjectImageOnMain(picture);
    }
    storeToolRecords();
    deSelectActiveTextAndStickerView();
    ResizeableContainerView::setActiveContainerView(remembered);
    ResizeableContainerView::deselectAllContainerView();
}

// Both exits set imgToTransition before they call the router, so the transition finds its image
// here.
std::shared_ptr<TransitioningProperty> PhotoEditViewController::getToTransitionView() {
    return TransitioningProperty::create(imgToTransition, vrZoomableView->getCanvasMaskFrame(),
                                         vrZoomableView);
}

// Alpha 0 hides the canvas without taking it out of the view tree, and the matching After method
// brings it back; a Before without its After leaves the canvas invisible.
void PhotoEditViewController::actionBeforeFromTransition() {
    vrZoomableView->getCanvasView()->setAlpha(0);
}
void PhotoEditViewController::actionAfterFromTransition() {
    vrZoomableView->getCanvasView()->setAlpha(1);
}
void PhotoEditViewController::actionBeforeToTransition() {
    vrZoomableView->getCanvasView()->setAlpha(0);
}
void PhotoEditViewController::actionAfterToTransition() {
    vrZoomableView->getCanvasView()->setAlpha(1);
}

} // namespace tintora
