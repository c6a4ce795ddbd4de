#include "photoeditor/PhotoEditSaving.h"

#include "photoeditor/PhotoFilterView.h"
#include "photoeditor/VRZoomableImageView.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "routing/RoutingInfo.h"
#include "ui/ResizeableContainerView.h"
#include "ui/StandardAlerts.h"
#include "ui/ViewEffects.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;
using platform::graphics::ImagePtr;

bool PhotoEditSaving::lookPending() const {
    auto filter = m_hooks.filterView();
    return filter && filter->isRestoredLookPending();
}

ImagePtr PhotoEditSaving::renderFinalPicture(bool showOnCanvas, bool evenWithoutLook) {
    auto project = m_hooks.project();
    if (!evenWithoutLook && lookPending()) {
        // The project's look has not arrived: a picture now would lose it. The project's
        // previous picture stays.
        log::warning("The restored filter's look is still missing; the previous picture is kept");
        return project ? project->projectImage() : nullptr;
    }
    auto vrZoomableView = m_hooks.canvas();
    ImagePtr edited = m_hooks.editedImage();
    if (edited) vrZoomableView->updateCanvasWithImage(edited);
    if (showOnCanvas) vrZoomableView->enableGPUImageView(false);
    return vrZoomableView->getCanvasViewForPrinting({kRenderBox, kRenderBox});
}

void PhotoEditSaving::showMissingLookAlert() {
    auto screen = m_hooks.screen();
    if (!screen) return;
    auto alert = ui::AlertController::create(kMissingLookTitle, kMissingLookMessage);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    std::weak_ptr<PhotoEditSaving> weak = weak_from_this();
    alert->addAction(ui::AlertAction::create(kMissingLookRetry, ui::AlertActionStyle::Default, [weak](auto&) {
        auto self = weak.lock();
        if (!self) return;
        auto filter = self->m_hooks.filterView();
        if (!filter) return;
        filter->retryRestoredLook([weak](bool arrived) {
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
            if (auto self = weak.lock()) self->storeAndPresentSave(true);
        }));
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    screen->presentViewController(alert, true);
}

void PhotoEditSaving::showSaveFailedAlert(bool noPicture) {
    auto screen = m_hooks.screen();
    if (!screen) return;
    auto alert = noPicture ? ui::AlertController::create(kRenderFailedTitle, kRenderFailedMessage)
                           : ui::AlertController::create(kSaveFailedTitle, kSaveFailedMessage);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default));
    screen->presentViewController(alert, true);
}

void PhotoEditSaving::storeAndPresentSave(bool withoutLook) {
    auto project = m_hooks.project();
    ImagePtr picture = renderFinalPicture(false, withoutLook);
    if (!picture) {
        // Every save either saves or says why: without a picture there is nothing to save.
        log::error("PhotoEditViewController: the canvas gave no picture; nothing is saved");
        showSaveFailedAlert(true);
        return;
    }
    m_hooks.setTransitionImage(picture);
    m_hooks.storeToolRecords();
    // The picture's files are part of this save: if one cannot be written, nothing of it is
    // stored (the router writes them again below, which finds them already there).
    if (project) {
        project->setThumbImage(picture);
        project->setProjectImage(picture);
    }
    if (project && !project->save()) {
        // Nothing of this save reached the store: no picture is written, no sheet says
        // "Saved", and the editor stays as it is so the user loses nothing on screen.
        log::error("PhotoEditViewController: the project could not be saved");
        if (ProjectManager::shared().savingUnavailableReason()) {
            if (auto screen = m_hooks.screen())
                StandardAlerts::showSavingUnavailableAlert(
                    *screen, ProjectManager::shared().savingUnavailableMessage());
        } else {
            showSaveFailedAlert();
        }
        return;
    }
    if (project) project->setOriginalImage(nullptr);
    auto router = m_hooks.saveRouter ? m_hooks.saveRouter() : nullptr;
    auto screen = m_hooks.screen();
    if (!router || !screen) return;
    std::weak_ptr<PhotoEditSaving> weak = weak_from_this();
    router->routingViewControllerAnimated(screen, RoutingInfo::withMedia(picture), true, [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_hooks.leftEditing();
        // The project holds this save; the emptied canvas behind the sheet must not
        // overwrite its picture when the app goes to the background.
        s->m_exitStored = true;
    });
}

void PhotoEditSaving::saveWithBack(bool isBack) {
    auto project = m_hooks.project();
    const bool pending = lookPending();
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
    if (project && picture && !pending) project->setProjectImage(picture);
    ImagePtr snapshot = ViewEffects::vrn_snapshotView(*m_hooks.canvas()->getCanvasView());
    m_hooks.setTransitionImage(snapshot);
    m_hooks.storeToolRecords();
    // While the look is missing the gallery keeps the previous picture too.
    ImagePtr handed = pending && picture ? picture : snapshot;
    bool saved = true;
    if (project) {
        // The gallery's thumbnail of what the user leaves is written in this save, so it is
        // committed with the rows it shows; the back router finds it stored.
        if (handed) project->setThumbImage(handed);
        saved = project->save();
        if (!saved)
            log::error("PhotoEditViewController: the project could not be saved on the way out; it is kept "
                       "as last saved");
        project->setOriginalImage(nullptr);
    }
    m_hooks.leftEditing();
    m_exitStored = true;
    auto router = m_hooks.backRouter ? m_hooks.backRouter() : nullptr;
    auto screen = m_hooks.screen();
    // Where the user goes on to; the editor itself is on its way out.
    std::weak_ptr<ui::ViewController> host;
    if (screen) {
        if (auto* nav = screen->navigationController())
            host = nav->weak_from_this();
        else
            host = screen;
    }
    if (router && screen) router->routingViewController(screen, RoutingInfo::withMedia(handed));
    // No editor works on the project any more. Saved, it holds what the user left with; not
    // saved, its models still hold the edits the store refused, which a later save of the
    // active project (as the app closes) would store beside the pictures of the last save.
    auto& manager = ProjectManager::shared();
    if (project && manager.activeProject() == project) manager.setActiveProject(nullptr);
    if (saved) return;
    // Leaving has no sheet that could say the save failed: an alert does.
    if (auto shown = host.lock()) StandardAlerts::showBackSaveFailedAlert(*shown);
}

void PhotoEditSaving::beforeBackgroundSave() {
    if (m_exitStored) return;
    auto remembered = ResizeableContainerView::getActiveContainerView();
    const bool pending = lookPending();
    ImagePtr picture = renderFinalPicture(false);
    auto project = m_hooks.project();
    if (project && picture && !pending) {
        project->saveThumbImageOnMain(picture);
        project->saveProjectImageOnMain(picture);
    }
    m_hooks.storeToolRecords();
    m_hooks.deselectOverlays();
    ResizeableContainerView::setActiveContainerView(remembered);
    ResizeableContainerView::deselectAllContainerView();
}

} // namespace tintora
