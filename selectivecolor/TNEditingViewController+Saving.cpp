// Saving the edit: the save and back buttons (each hands the captured image to its router)
// and the save the app makes when it goes to the background.

#include "selectivecolor/TNEditingViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "projects/ProjectManager.h"
#include "projects/TintoraProject.h"
#include "routing/EditorExit.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::ImagePtr;
namespace log = platform::foundation::log;

// ---------------------------------------------------------------- save, back, background

void TNEditingViewController::btnSavePressed(Control*) {
    hideSubViewForbrushSet();
    // Without its photo the canvas holds nothing of the user's: saving would write that
    // nothing over the project's files and into the album.
    if (!originalColorImage) {
        StandardAlerts::showErrorAlertWithError(*this, std::nullopt);
        return;
    }
    auto image = canvasView->captureImageFromCurrentCanvas();
    auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
    updateProjectPropertiesWithEditedImage(image, router);
}

void TNEditingViewController::btnBackPressed(Control*) {
    // The back-to-menu interstitial where it is switched on; the way back follows its
    // answer, shown or not, unless the screen has gone meanwhile.
    std::weak_ptr<TNEditingViewController> weak = self();
    EditorExit::backToMenu([weak] {
        if (auto screen = weak.lock()) screen->backPressedAction();
    });
}

void TNEditingViewController::backPressedAction() {
    hideSubViewForbrushSet();
    if (!originalColorImage) {
        if (auto* nav = navigationController()) nav->popViewController(true);
        return;
    }
    auto image = canvasView->captureImageFromCurrentCanvas();
    // The compare view is the view the zoom transition copies.
    compareImageView->removeAllAnimations();
    compareImageView->setImage(image);
    compareImageView->setAlpha(1);
    compareImageView->setFrame(canvasView->frame());
    auto router = makeBackRouter ? makeBackRouter() : nullptr;
    updateProjectPropertiesWithEditedImage(image, router);
}

void TNEditingViewController::updateProjectPropertiesWithEditedImage(const ImagePtr& image,
                                                                     const RouterProtocolPtr& router) {
    if (!image) {
        log::warning("TNEditingViewController: the canvas gave no image; nothing is saved");
        return;
    }
    auto info = RoutingInfo::withMedia(image);
    auto handOn = [&] {
        if (router) router->routingViewController(shared_from_this(), info);
    };
    // The edited file's encode starts first and the router's thumbnail and project-image
    // encodes join it on the pool, so the save costs about its largest encode; the edited
    // file is on disk when this returns, as when it was written before the router ran.
    if (auto project = std::dynamic_pointer_cast<TintoraProject>(m_launch.project))
        project->storeEditedImageAlongside(image, handOn);
    else
        handOn();
}

void TNEditingViewController::beforeBackgroundSave() {
    if (!canvasView || !originalColorImage) return;
    auto image = canvasView->captureImageFromCurrentCanvas();
    if (!image) return;
    auto project = m_launch.project;
    if (!project) return;
    if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
        tintora->saveEditedImageOnMain(image);
    project->saveThumbImageOnMain(image);
    project->saveProjectImageOnMain(image);
}

} // namespace tintora
