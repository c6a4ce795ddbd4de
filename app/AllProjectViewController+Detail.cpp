// The project detail screen hosted over the home screen, and the zoom transition hooks.

#include "app/AllProjectViewController.h"

#include "platform/foundation/Log.h"
#include "projects/screens/EditProjectRouter.h"
#include "projects/screens/ProjectCollectionView.h"
#include "projects/screens/SelectedProjectViewController.h"
#include "projects/services/ProjectManager.h"
#include "routing/VRNAccessChecker.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::ImagePtr;
namespace log = platform::foundation::log;

// Opens the project behind a tapped gallery cell. The index and rect are kept as the shared state
// of the whole visit: later callbacks find the cell by the index, and the zoom uses the rect.
void AllProjectViewController::selectedProjectNo(std::int64_t index, Rect rect) {
    intSelectedProject = index;
    rectSelectedImg = rect;
    auto project = ProjectManager::shared().projectAtIndex(index);
    if (!project) {
        log::warning("AllProjectViewController: no project at the selected index");
        return;
    }
    auto image = project->previewImage();
    // The cell is hidden while its picture is shown zooming out of it. The finish and transition
    // callbacks below show it again.
    if (auto cv = projectCV()) cv->hideCell(true, index);
    loadSingleProjectViewWithAnimation(true, image, false);
}

// Builds a new detail screen, which replaces any earlier one in selectedProjectVC, and hosts its
// view inside this screen. With autoSave the save action starts from the presentation callback,
// not straight away.
void AllProjectViewController::loadSingleProjectViewWithAnimation(bool animated, const ImagePtr& image,
                                                                  bool autoSave) {
    auto vc = SelectedProjectViewController::create(SelectedProjectViewController::nibNameForCurrentDevice());
    selectedProjectVC = vc;
    vc->projectType = SelectedProjectViewController::kMediaTypeImage;
    vc->imgTransition = image;
    // A null image is allowed; the detail screen is told that the preview is missing.
    vc->setPreviewMissing(!image);
    vc->intSelectedProject = long(intSelectedProject);
    vc->spDelegate = selfAs<SelectedProjectVCProtocol>();
    vc->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;

    auto root = view();
    root->addSubview(vc->view());
    vc->view()->setFrame(root->bounds());
    vc->adjustViews();
    vc->view()->setHidden(false);
    addChildViewController(vc);

    vc->rectFrom = rectSelectedImg;
    // The radius follows the height of the tapped cell, so the corners keep their proportion at
    // any cell size.
    vc->flCornerRadius = rectSelectedImg.height() * kDetailCornerRadiusFactor;
    // The callback is handed to the detail screen itself, so a strong capture could keep that
    // screen alive. If it is gone by then, the save is skipped.
    std::weak_ptr<SelectedProjectViewController> weakVC = vc;
    vc->presentSelectedProject(animated, [weakVC, autoSave] {
        auto detail = weakVC.lock();
        if (autoSave && detail) detail->actionSaveProjectFor(detail->btnSPSave);
    });
}

// Shows the saved result, in one of three ways. Without a detail screen one is built; if its view
// is already in place it saves at once; if the view was detached it is attached again and
// presented, saving from the callback.
void AllProjectViewController::presentProjectSelectionView(bool flag, const ImagePtr& image) {
    (void)flag; // the save router's flag carries nothing for this screen
    auto vc = selectedProjectVC;
    if (!vc) {
        loadSingleProjectViewWithAnimation(true, image, true);
        return;
    }
    vc->imgTransition = image;
    vc->setPreviewMissing(!image);
    // The screen is reused, so its index is brought up to date with the current selection before
    // saving.
    vc->intSelectedProject = long(intSelectedProject);
    auto detailView = vc->view();
    // A superview means that the detail screen is still showing, so no second presentation is
    // needed.
    if (detailView->superview()) {
        vc->actionSaveProjectFor(vc->btnSPSave);
        vc->setEditPressed(false);
        return;
    }
    auto root = view();
    root->addSubview(detailView);
    detailView->setFrame(root->bounds());
    vc->adjustViews();
    detailView->setHidden(false);
    // A detail screen closed without animation left its parent; take it back as a child so
    // it hears appearance calls again.
    if (vc->parentViewController() != this) addChildViewController(vc);
    std::weak_ptr<SelectedProjectViewController> weakVC = vc;
    vc->presentSelectedProject(true, [weakVC] {
        if (auto detail = weakVC.lock()) detail->actionSaveProjectFor(detail->btnSPSave);
    });
}

// Closes the detail screen. The animated way leaves the work to the detail screen, while the other
// detaches its view and ends the parent link here. Neither clears selectedProjectVC, so
// presentProjectSelectionView can use the same screen again.
void AllProjectViewController::removeProjectSelectionView(bool animated) {
    auto vc = selectedProjectVC;
    if (!vc) {
        // Nothing to close: only refresh the gallery cell (opening an empty detail screen
        // here would show a screen without a picture).
        log::info("removeProjectSelectionView");
        actionAfterFinishTransition();
        return;
    }
    if (animated) {
        vc->presentSelectedProject(false, [] {});
        return;
    }
    // viewIfLoaded avoids loading a view only to remove it.
    if (auto detailView = vc->viewIfLoaded()) detailView->removeFromSuperview();
    vc->removeFromParentViewController();
}

// ---- detail screen callbacks

void AllProjectViewController::reloadCurrentCell() {
    auto cv = projectCV();
    auto project = ProjectManager::shared().projectAtIndex(intSelectedProject);
    // Also covers a selected index that no longer has a project, for which there is no thumbnail
    // to show.
    if (!cv || !project) return;
    cv->reloadAtIndex(intSelectedProject, project->thumbImage());
}

void AllProjectViewController::actionAfterFinishTransition() {
    // The thumbnail is renewed while the cell is still hidden, so the old picture doesn't flash
    // up.
    reloadCurrentCell();
    if (auto cv = projectCV()) cv->hideCell(false, intSelectedProject);
}

void AllProjectViewController::actionForDeleteProject() {
    auto cv = projectCV();
    // Shown again before the removal, while the index still means this project. After deleting
    // index 2, the former item 3 would sit there. It also leaves the cell visible if the removal
    // fails.
    if (cv) cv->hideCell(false, intSelectedProject);
    // The cell goes only when the project is really gone from the store, so the gallery
    // never hides a project that still exists.
    if (!ProjectManager::shared().removeProjectAtIndex(intSelectedProject)) {
        log::error("AllProjectViewController: the selected project could not be removed");
        return;
    }
    if (cv) cv->deleteItemAtIndex(intSelectedProject);
}

void AllProjectViewController::presentNextControllerProjectNumber(long projectNumber) {
    // The cell to show again is the selected one, while the project to open comes from
    // projectNumber; the two may differ. The cell comes back even when no project is found.
    if (auto cv = projectCV()) cv->hideCell(false, intSelectedProject);
    auto project = ProjectManager::shared().projectAtIndex(projectNumber);
    if (!project) {
        log::warning("AllProjectViewController: no project to reopen at that index");
        return;
    }
    // The router below gets no routing info, so the project has to be set in ProjectManager before
    // it runs.
    ProjectManager::shared().editProject(project);
    if (!editProjectRouter) editProjectRouter = std::make_shared<EditProjectRouter>();
    editProjectRouter->routingViewController(shared_from_this(), nullptr);
}

void AllProjectViewController::showSettingAlert(const ViewControllerPtr& viewController) {
    VRNAccessChecker::showPhotoAccessSettingAlert(viewController);
}

// ---- zoom transition hooks

std::shared_ptr<TransitioningProperty> AllProjectViewController::getFromTransitionView() {
    auto property = std::make_shared<TransitioningProperty>();
    auto vc = selectedProjectVC;
    // Without a detail image the caller gets an empty property, not a null pointer.
    if (!vc || !vc->imgViewSelectedProj) return property;
    auto imageView = vc->imgViewSelectedProj;
    // The stored frame is in the coordinates of the image's superview, and the transition needs it
    // in this screen's. With no superview there is nothing to convert from, so the frame is used
    // as it is.
    const View* from = imageView->superview();
    property->rectFrame = from ? from->convertRectTo(vc->frameImageViewSelectedProj, view().get())
                               : vc->frameImageViewSelectedProj;
    property->viewToReplicate = imageView;
    property->imgToTransition = imageView->image();
    return property;
}

std::shared_ptr<TransitioningProperty> AllProjectViewController::getToTransitionView() {
    auto property = std::make_shared<TransitioningProperty>();
    auto cv = projectCV();
    Rect rect = rectSelectedImg;
    // An empty rect means that no cell position was recorded, so the first cell stands in as the
    // place to zoom to.
    if (rect == Rect() && cv) rect = cv->frameForItemAtIndex(0);
    property->rectFrame = rect;
    if (cv && intSelectedProject >= 0) {
        auto cell = std::dynamic_pointer_cast<ProjectCollectionViewCell>(
            cv->cellForItemAtIndexPath(IndexPath(0, int(intSelectedProject))));
        // A cell that isn't available, such as one scrolled out of sight, leaves viewToReplicate
        // unset; the rect is still filled in.
        if (cell) property->viewToReplicate = cell->imgViewThumbneil;
    }
    // Taken from the detail screen and not from the cell, so the zoom back carries the picture
    // that was just on show.
    if (selectedProjectVC && selectedProjectVC->imgViewSelectedProj)
        property->imgToTransition = selectedProjectVC->imgViewSelectedProj->image();
    if (rect == Rect()) log::info("TT: Back to cell not found");
    return property;
}

// Hides the gallery cell so that its picture isn't seen twice during the zoom. The matching after
// hook shows the cell found by the same index, so intSelectedProject must not change in between.
void AllProjectViewController::actionBeforeFromTransition() {
    if (auto cv = projectCV()) cv->hideCell(true, intSelectedProject);
}

void AllProjectViewController::actionAfterFromTransition() {
    if (auto cv = projectCV()) cv->hideCell(false, intSelectedProject);
}

void AllProjectViewController::actionBeforeToTransition() {
    if (auto cv = projectCV()) cv->hideCell(true, intSelectedProject);
}

// Ends the zoom back by showing the cell that actionBeforeToTransition hid; without it the gallery
// would keep a gap.
void AllProjectViewController::actionAfterToTransition() {
    if (auto cv = projectCV()) cv->hideCell(false, intSelectedProject);
}

} // namespace tintora
