#include "projects/EditProjectRouter.h"

#include "projects/AllProjectsTransitioningAnimator.h"
#include "projects/ProjectManager.h"

#include "engagement/EventTracker.h"
#include "routing/EditorRouters.h"
#include "routing/RoutingInfo.h"
#include "routing/VRNAccessChecker.h"

#include "platform/ui/NavigationController.h"

namespace tintora {

using platform::ui::NavigationController;
using platform::ui::NavigationOperation;
using platform::ui::ViewController;
using platform::ui::ViewControllerPtr;

EditProjectRouter::EditProjectRouter() : Router(nullptr, "EditProjectRouter") {}

void EditProjectRouter::routingViewController(const ViewControllerPtr& from,
                                              const vrnkit::VRObjectPtr& info) {
    (void)info;
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        VRNAccessChecker::showNotEnoughStorageSettingAlert(kStorageTitle, kStorageMessage, from);
        return;
    }
    if (from)
        if (auto* nav = from->navigationController())
            nav->delegate = std::static_pointer_cast<EditProjectRouter>(shared_from_this());
    platform::foundation::Dictionary attributes;
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue()) attributes["TYPE"] = *kind;
    EventTracker::tagEvent("SAVED_PROJECT_CLICKED", attributes);

    auto project = ProjectManager::shared().activeProject();
    if (!project) return;
    switch (project->projectType()) {
    case ProjectTypeTintora:
        allPrjctsNavAnimator.reset();
        routeToEditor(from, EditorRouters::make(ProjectTypeTintora));
        break;
    case ProjectTypePhotoEditor:
        allPrjctsNavAnimator = std::make_shared<AllProjectsTransitioningAnimator>();
        routeToEditor(from, EditorRouters::make(ProjectTypePhotoEditor));
        break;
    case ProjectTypeCollage: {
        auto self = std::static_pointer_cast<EditProjectRouter>(shared_from_this());
        std::weak_ptr<ViewController> weakFrom = from;
        VRNAccessChecker::checkPhotoAccessStatusWithCompletion(
            [self, weakFrom](bool granted, bool showSettings) {
                auto from = weakFrom.lock();
                if (granted) {
                    self->allPrjctsNavAnimator = std::make_shared<AllProjectsTransitioningAnimator>();
                    self->routeToEditor(from, EditorRouters::make(ProjectTypeCollage));
                } else if (showSettings) {
                    self->showSettingAlert(from);
                }
            });
        break;
    }
    default:
        allPrjctsNavAnimator.reset();
        break;
    }
}

void EditProjectRouter::routeToEditor(const ViewControllerPtr& from, const RouterProtocolPtr& next) {
    if (!next) return;
    // No "media": the editor's router reopens the active project, replacing no screen.
    auto info = RoutingInfo::create();
    info->setValue(platform::foundation::Value(0L), RoutingInfo::kReplaceNumber);
    next->routingViewController(from, info);
}

std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
EditProjectRouter::navigationControllerAnimationControllerForOperation(NavigationController* nav,
                                                                       NavigationOperation op,
                                                                       const ViewControllerPtr& from,
                                                                       const ViewControllerPtr& to) {
    (void)nav, (void)from, (void)to;
    if (allPrjctsNavAnimator)
        allPrjctsNavAnimator->setIsViewControllerPresenting(op == NavigationOperation::Push);
    return allPrjctsNavAnimator;
}

void EditProjectRouter::showSettingAlert(const ViewControllerPtr& vc) {
    VRNAccessChecker::showPhotoAccessSettingAlert(vc);
}

} // namespace tintora
