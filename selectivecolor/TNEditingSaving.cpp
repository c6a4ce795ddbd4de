#include "selectivecolor/TNEditingSaving.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "projects/services/TintoraProject.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::ImagePtr;
namespace log = platform::foundation::log;

void TNEditingSaving::save() {
    auto o = m_outlets.lock();
    auto screen = m_hooks.screen();
    if (!o || !screen) return;
    // Without its photo the canvas holds nothing of the user's: saving would write that
    // nothing over the project's files and into the album.
    if (!m_hooks.hasPhoto()) {
        StandardAlerts::showErrorAlertWithError(*screen, std::nullopt);
        return;
    }
    auto image = o->canvasView->captureImageFromCurrentCanvas();
    if (!image) {
        // Every save either saves or says why.
        log::error("TNEditingViewController: the canvas gave no image; nothing is saved");
        StandardAlerts::showErrorAlertWithError(*screen, std::nullopt);
        return;
    }
    auto router = m_hooks.saveRouter ? m_hooks.saveRouter() : nullptr;
    // No sheet says "Saved" for a save that stored nothing: the user is told, and the editor
    // stays as it is.
    if (!updateProjectPropertiesWithEditedImage(image, router)) StandardAlerts::showSaveFailedAlert(*screen);
}

void TNEditingSaving::back() {
    auto o = m_outlets.lock();
    auto screen = m_hooks.screen();
    if (!o || !screen) return;
    m_left = true;
    if (!m_hooks.hasPhoto()) {
        if (auto* nav = screen->navigationController()) nav->popViewController(true);
        return;
    }
    auto image = o->canvasView->captureImageFromCurrentCanvas();
    // The compare view is the view the zoom transition copies.
    o->compareImageView->removeAllAnimations();
    o->compareImageView->setImage(image);
    o->compareImageView->setAlpha(1);
    o->compareImageView->setFrame(o->canvasView->frame());
    auto router = m_hooks.backRouter ? m_hooks.backRouter() : nullptr;
    // Where the user goes on to; the editor itself is on its way out.
    ViewController* host = screen->navigationController();
    if (!host) host = screen.get();
    std::weak_ptr<ViewController> weakHost = host->weak_from_this();
    if (updateProjectPropertiesWithEditedImage(image, router, true)) return;
    // Leaving has no sheet that could say the save failed: an alert does.
    if (auto shown = weakHost.lock()) StandardAlerts::showBackSaveFailedAlert(*shown);
}

bool TNEditingSaving::updateProjectPropertiesWithEditedImage(const ImagePtr& image,
                                                             const RouterProtocolPtr& router,
                                                             bool handOnUnsaved) {
    if (!image) {
        log::warning("TNEditingViewController: the canvas gave no image; nothing is saved");
        return true;
    }
    auto info = RoutingInfo::withMedia(image);
    auto screen = m_hooks.screen();
    auto handOn = [&] {
        if (router && screen) router->routingViewController(screen, info);
    };
    // The edited file's encode starts first and the thumbnail's and project image's encodes
    // join it on the pool, so the save costs about its largest encode. All three are on disk
    // before the rows commit; the router then finds the pictures stored.
    if (auto project = std::dynamic_pointer_cast<TintoraProject>(m_hooks.project())) {
        const bool saved = project->storeEditedImageAlongside(image, [&] {
            project->setThumbImage(image);
            project->setProjectImage(image);
        });
        if (!saved)
            log::error("TNEditingViewController: the project's files could not be written; it is kept as "
                       "last saved");
        if (saved || handOnUnsaved) handOn();
        return saved;
    }
    handOn();
    return true;
}

void TNEditingSaving::beforeBackgroundSave() {
    // After a Back whose save was refused, writing the canvas now would store the edits the
    // user was told are not kept.
    if (m_left) return;
    auto o = m_outlets.lock();
    if (!o || !o->canvasView || !m_hooks.hasPhoto()) return;
    auto image = o->canvasView->captureImageFromCurrentCanvas();
    if (!image) return;
    auto project = m_hooks.project();
    if (!project) return;
    if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
        tintora->saveEditedImageOnMain(image);
    project->saveThumbImageOnMain(image);
    project->saveProjectImageOnMain(image);
}

} // namespace tintora
