// Leaving the photo editor (Save, Back) and storing its work when the app goes to the
// background: each renders the final picture once at the 2048 box and stores the project.

#include "photoeditor/PhotoEditViewController.h"

#include "projects/PhotoEditorProject.h"
#include "routing/EditorExit.h"
#include "routing/RoutingInfo.h"
#include "ui/ViewEffects.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::ImagePtr;

ImagePtr PhotoEditViewController::renderFinalPicture(bool showOnCanvas) {
    auto project = activeProject();
    if (viewPhotoFilter && viewPhotoFilter->isRestoredLookPending()) {
        // The project's look has not arrived: a picture now would lose it. The project's
        // previous picture stays.
        log::warning("The restored filter's look is still missing; the previous picture is kept");
        return project ? project->projectImage() : nullptr;
    }
    if (peAllEditManager) peAllEditManager->setParams(editParams);
    ImagePtr edited = peAllEditManager ? peAllEditManager->getEditedImage() : nullptr;
    if (edited) vrZoomableView->updateCanvasWithImage(edited);
    if (showOnCanvas) vrZoomableView->enableGPUImageView(false);
    return vrZoomableView->getCanvasViewForPrinting({kRenderBox, kRenderBox});
}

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

void PhotoEditViewController::saveWithBack(bool isBack) {
    auto project = activeProject();
    const bool pending = viewPhotoFilter && viewPhotoFilter->isRestoredLookPending();
    ImagePtr picture = renderFinalPicture(isBack);
    if (!isBack) {
        imgToTransition = picture;
        storeToolRecords();
        if (project) {
            project->save();
            project->setOriginalImage(nullptr);
        }
        auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
        if (!router || !picture) return;
        std::weak_ptr<PhotoEditViewController> weak = selfPtr();
        router->routingViewControllerAnimated(shared_from_this(), RoutingInfo::withMedia(picture), true,
                                              [weak] {
                                                  if (auto s = weak.lock()) s->resetAllWhenExitEditing();
                                              });
        return;
    }
    if (project && picture && !pending) project->setProjectImage(picture);
    ImagePtr snapshot = ViewEffects::vrn_snapshotView(*vrZoomableView->getCanvasView());
    imgToTransition = snapshot;
    storeToolRecords();
    if (project) {
        project->save();
        project->setOriginalImage(nullptr);
    }
    resetAllWhenExitEditing();
    auto router = makeBackRouter ? makeBackRouter() : nullptr;
    // While the look is missing the gallery keeps the previous picture too.
    ImagePtr handed = pending && picture ? picture : snapshot;
    if (router) router->routingViewController(shared_from_this(), RoutingInfo::withMedia(handed));
}

void PhotoEditViewController::beforeBackgroundSave() {
    auto remembered = ResizeableContainerView::getActiveContainerView();
    const bool pending = viewPhotoFilter && viewPhotoFilter->isRestoredLookPending();
    ImagePtr picture = renderFinalPicture(false);
    auto project = activeProject();
    if (project && picture && !pending) {
        project->saveThumbImageOnMain(picture);
        project->saveProjectImageOnMain(picture);
    }
    storeToolRecords();
    deSelectActiveTextAndStickerView();
    ResizeableContainerView::setActiveContainerView(remembered);
    ResizeableContainerView::deselectAllContainerView();
}

std::shared_ptr<TransitioningProperty> PhotoEditViewController::getToTransitionView() {
    return TransitioningProperty::create(imgToTransition, vrZoomableView->getCanvasMaskFrame(),
                                         vrZoomableView);
}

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
