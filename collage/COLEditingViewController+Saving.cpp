// Keeping the collage: the ten fields stored into the active collage project, Save, Back
// and the background save (the render itself is CollageSaveRenderer's),
// the values a resumed collage gets back, and the zoom-transition hooks.

#include "collage/COLEditingViewController.h"

#include "projects/services/CollageProject.h"
#include "projects/services/ProjectManager.h"
#include "routing/EditorExit.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <vector>

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace flog = platform::foundation::log;
using platform::graphics::ImagePtr;

void COLEditingViewController::restoreResumedCollage() {
    auto project = collageProject();
    if (!project) return;
    if (m_dataController->getSelTemplateType() == CollageTemplateTypeGrid) {
        if (auto info = project->getLayoutInfo(); info && m_colLayTemp) {
            m_colLayTemp->setSelectedLayoutInfo(info);
            m_dataController->updateOnlyResizableGridView();
        }
    }
    auto values = std::make_shared<COLViewBorderValue>();
    values->border = project->getBorderWidth();
    values->padding = project->getBorderPadding();
    values->cornerRadius = project->getBorderCornerRadius();
    const auto& palette = viewBorder->colColorPicker->arrCellColor;
    std::int64_t index = project->getBorderColorIndex();
    if (index < 0 || index >= static_cast<std::int64_t>(palette.size())) {
        // An index the palette does not have: start from white and keep it so.
        flog::warning("The collage's background colour is not in the palette; white is used");
        index = 0;
        if (auto active = activeCollageProject()) active->setBorderColorIndex(0);
    }
    values->colorIndex = index;
    values->color =
        palette.empty() ? platform::graphics::Color::white() : palette[static_cast<std::size_t>(index)];
    m_dataController->setBorderValues(*values);
    viewBorder->setBorderValues(m_dataController->borderValues());
}

ImagePtr COLEditingViewController::renderCanvasDirectly() const {
    return saveRenderer().renderDirectly();
}

ImagePtr COLEditingViewController::renderCanvasFromViews() {
    return saveRenderer().renderFromViews();
}

CollageSaveRenderer COLEditingViewController::saveRenderer() const {
    return CollageSaveRenderer(viewContainerShadow, viewMainLayoutContainer, m_canvasController,
                               m_dataController);
}

ImagePtr COLEditingViewController::getImageForSave() {
    if (!m_viewCollageParent) m_viewCollageParent = ui::View::create({0, 0, 375, 667});
    return saveRenderer().render();
}

void COLEditingViewController::saveActiveCollageProjectDTO() {
    auto project = activeCollageProject();
    if (!project) return;
    // Everything stored comes from the document.
    auto values = m_dataController->borderValues();
    project->setLayoutNo(m_dataController->getSelectedLayoutNo());
    project->setTempType(m_dataController->getSelTemplateType());
    project->setLayoutInfo(m_dataController->getCurrentLayoutInfo());
    project->setCreativeLayoutInfo(m_dataController->getCurrentCreativeLayoutInfo());
    project->setBorderWidth(values->border);
    project->setBorderPadding(values->padding);
    project->setBorderCornerRadius(values->cornerRadius);
    project->setBorderBackgroundColor(values->color);
    project->setArrMediaProperty(m_dataController->getAllImageProperty());
    project->setBorderColorIndex(values->colorIndex);
}

void COLEditingViewController::btnSavePressed() {
    save(false);
}

void COLEditingViewController::btnBackPressed() {
    std::weak_ptr<COLEditingViewController> weak = selfPtr();
    EditorExit::backToMenu([weak] {
        if (auto s = weak.lock()) s->backPressedAction();
    });
}

void COLEditingViewController::backPressedAction() {
    save(true);
}

void COLEditingViewController::save(bool isBack) {
    if (!isBack) {
        transitionFrameRect = ui::Rect(0, 0, 0, 0);
        m_dataController->resizeAbleGridViewDeselectCell();
        ImagePtr image = getImageForSave();
        transitionThumb = image;
        if (!image) {
            // Every save either saves or says why: without a picture there is nothing to save.
            flog::error("COLEditingViewController: the collage gave no picture; nothing is saved");
            StandardAlerts::showSaveFailedAlert(*this);
            return;
        }
        flog::info(flog::format("Save image size: {%d, %d}", image->pixelWidth(), image->pixelHeight()));
        if (auto project = activeCollageProject()) {
            auto& manager = ProjectManager::shared();
            if (manager.savingUnavailableReason()) {
                StandardAlerts::showSavingUnavailableAlert(*this, manager.savingUnavailableMessage());
                return;
            }
            // The picture and thumbnail are part of this save: they are on disk before the
            // rows commit, and a save that cannot store them stores nothing.
            saveActiveCollageProjectDTO();
            project->setThumbImage(image);
            project->setProjectImage(image);
            if (!project->save()) {
                // Nothing of this save reached the store: no sheet says "Saved", and the
                // editor stays as it is.
                flog::error("COLEditingViewController: the collage could not be saved");
                StandardAlerts::showSaveFailedAlert(*this);
                return;
            }
            m_keepStoredUntilSave = false;
        }
        auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
        if (!router) return;
        std::weak_ptr<COLEditingViewController> weak = selfPtr();
        // The media list is emptied only once the image was handed on: with photo access
        // refused the editor stays with all its photos, and a later save stores them.
        router->routingViewControllerAnimated(shared_from_this(), RoutingInfo::withMedia(image), true,
                                              [weak] {
                                                  auto s = weak.lock();
                                                  if (!s) return;
                                                  s->m_dataController->removeAllMediaProperty();
                                                  // The stored collage is complete: the emptied
                                                  // document must not overwrite it when the app
                                                  // goes to the background behind the sheet.
                                                  s->m_mediaReleased = true;
                                              });
        return;
    }
    if (m_leaving) return;
    m_leaving = true;
    transitionFrameRect = viewContainerShadow->frame();
    std::weak_ptr<COLEditingViewController> weak = selfPtr();
    dispatch::main().async([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_dataController->resizeAbleGridViewDeselectCell();
        ImagePtr snapshot = s->m_dataController->getImageSnapShootOfView(s->viewContainerShadow, false);
        s->transitionThumb = snapshot;
        auto project = s->activeCollageProject();
        // Where the user goes on to; the editor itself is on its way out.
        std::weak_ptr<ui::ViewController> host;
        if (auto* nav = s->navigationController())
            host = nav->weak_from_this();
        else
            host = s;
        bool saved = true;
        // A collage shown with placeholders for its lost photos is not the user's work: the
        // stored picture, thumbnail and rows stay as they are.
        const bool write = !s->m_keepStoredUntilSave;
        if (write) {
            ImagePtr image = s->getImageForSave();
            if (project && image) project->saveProjectImageOnMain(image);
            // The gallery's thumbnail of what the user leaves goes in this save too, committed
            // with the rows it shows; the back router finds it stored.
            if (project && snapshot) project->setThumbImage(snapshot);
            if (snapshot)
                flog::info(flog::format("Save image size: {%d, %d}", snapshot->pixelWidth(),
                                        snapshot->pixelHeight()));
            s->saveActiveCollageProjectDTO();
            saved = !project || project->save();
            if (!saved)
                flog::error("COLEditingViewController: the collage could not be saved on the way out; it is "
                            "kept as last saved");
        } else {
            flog::info("COLEditingViewController: left without a save; the stored collage is kept");
        }
        auto router = s->makeBackRouter ? s->makeBackRouter() : nullptr;
        if (router) router->routingViewController(s, RoutingInfo::withMedia(write ? snapshot : nullptr));
        s->m_dataController->removeAllMediaProperty();
        s->m_mediaReleased = true;
        // Leaving has no sheet that could say the save failed: an alert does.
        if (saved) return;
        if (auto shown = host.lock()) StandardAlerts::showBackSaveFailedAlert(*shown);
    });
}

void COLEditingViewController::beforeBackgroundSave() {
    if (m_mediaReleased || m_keepStoredUntilSave) return;
    m_dataController->resizeAbleGridViewDeselectCell();
    ImagePtr image = getImageForSave();
    if (auto project = activeCollageProject(); project && image) {
        project->saveThumbImageOnMain(image);
        project->saveProjectImageOnMain(image);
    }
    saveActiveCollageProjectDTO();
}

std::shared_ptr<TransitioningProperty> COLEditingViewController::getToTransitionView() {
    const bool zero = transitionFrameRect.size.width == 0 && transitionFrameRect.size.height == 0 &&
                      transitionFrameRect.origin.x == 0 && transitionFrameRect.origin.y == 0;
    return TransitioningProperty::create(
        transitionThumb, zero ? viewContainerShadow->frame() : transitionFrameRect, viewContainerShadow);
}
std::shared_ptr<TransitioningProperty> COLEditingViewController::getFromTransitionView() {
    return getToTransitionView();
}
void COLEditingViewController::actionBeforeFromTransition() {
    viewContainerShadow->setHidden(true);
}
void COLEditingViewController::actionAfterFromTransition() {
    viewContainerShadow->setHidden(false);
}
void COLEditingViewController::actionBeforeToTransition() {
    viewContainerShadow->setHidden(true);
}
void COLEditingViewController::actionAfterToTransition() {
    viewContainerShadow->setHidden(false);
}

} // namespace tintora
