/*
 * Stores the picture an editor hands over, sends an event, updates the home screen and pops the
 * editor. The flag m_isBack has to be set before routing starts, because the storing, the event,
 * the home screen's state and the choice of animator all read it. The home screen is searched for
 * on the navigation stack, and the steps that need it are skipped when there is none. The picture
 * is stored first, so the home screen is told to refresh only after the project has it.
 */
#include "projects/screens/SaveRouter.h"

#include "engagement/AnalyticsEvent.h"
#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "projects/screens/SelectedProjectVCProtocol.h"
#include "projects/screens/SelectedProjectViewController.h"
#include "projects/services/ProjectManager.h"

#include "engagement/EventTracker.h"
#include "projects/screens/ProjectsHomeScreen.h"
#include "routing/RoutingInfo.h"
#include "ui/InvertedPushPopAnimator.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

namespace tintora {

using platform::ui::NavigationController;
using platform::ui::NavigationOperation;
using platform::ui::ViewControllerPtr;

SaveRouter::SaveRouter() : Router(nullptr, "SaveRouter") {}
SaveRouter::SaveRouter(std::string deallocName) : Router(nullptr, std::move(deallocName)) {}

void SaveRouter::storeImage(const platform::graphics::ImagePtr& image) const {
    if (!image) return;
    auto project = ProjectManager::shared().activeProject();
    if (!project) return;
    // A project whose save failed is kept as it was last saved: a picture of what the user
    // left would go with none of the rows it shows.
    if (project->lastSaveFailed()) {
        platform::foundation::log::warning("SaveRouter: the project was not saved; its pictures are kept");
        return;
    }
    // An editor that saved this very picture with its project has stored it already, in the
    // save that committed its rows. Writing it again here would replace a file of the stored
    // project with no save to commit it, and the next launch would undo it.
    if (!project->holdsThumbnail(image)) project->setThumbImage(image);
    // Leaving a collage in back mode changes only the picture in memory. Back mode with
    // ProjectTypeTintora, or save mode with any type, takes the other branch.
    if (m_isBack && project->projectType() != ProjectTypeTintora)
        project->setInMemoryProjectImage(image);
    else if (!project->holdsPictures(image))
        project->setProjectImage(image);
}

std::shared_ptr<ProjectsHomeScreen> SaveRouter::homeScreenOf(const ViewControllerPtr& vc) {
    if (!vc) return nullptr;
    // `vc` may be the navigation controller itself or a screen inside one. The stack is walked
    // from the top down, so the home screen nearest the top wins.
    auto* nav = dynamic_cast<NavigationController*>(vc.get());
    if (!nav) nav = vc->navigationController();
    if (!nav) return nullptr;
    auto& stack = nav->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto home = std::dynamic_pointer_cast<ProjectsHomeScreen>(*it)) return home;
    return nullptr;
}

namespace {
platform::foundation::Dictionary typeAttributes() {
    platform::foundation::Dictionary attributes;
    // With no active type the attribute is left out and the event still goes out.
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
        attributes[RoutingKey::kType] = *kind;
    return attributes;
}

void closeDetailScreen(const std::shared_ptr<ProjectsHomeScreen>& home, std::optional<std::string> place) {
    if (!home) return;
    // The place is set before the delegate is called, so it is already in force during that call.
    // The delegate is held weakly and may be gone.
    if (auto detail = home->projectDetailScreen()) {
        detail->setStrPlace(std::move(place));
        if (auto delegate = detail->spDelegate.lock()) delegate->actionAfterFinishTransition();
    }
}
} // namespace

void SaveRouter::routingViewController(const ViewControllerPtr& from, const vrnkit::VRObjectPtr& info) {
    auto image = RoutingInfo::mediaImageOf(info);
    storeImage(image);
    // Looked up while `from` is still on the stack, because the search starts from its navigation
    // controller.
    auto home = homeScreenOf(from);
    if (m_isBack) {
        auto attributes = typeAttributes();
        attributes[EventAttributeKey::kPlace] = std::string("EDIT");
        EventTracker::tagEvent(AnalyticsEvent::kBackToHome, attributes);
        closeDetailScreen(home, std::nullopt);
        if (home) home->removeProjectSelectionView(false);
    } else {
        auto attributes = typeAttributes();
        attributes[EventAttributeKey::kPlacement] = std::string("TOP_BAR");
        EventTracker::tagEvent(AnalyticsEvent::kSaveClicked, attributes);
        closeDetailScreen(home, std::string("SHARE"));
        if (home) home->presentProjectSelectionView(true, image);
    }
    // Without a screen there is nothing to pop, but the picture is stored and the event sent by
    // now.
    if (!from) return;
    if (auto* nav = from->navigationController()) {
        // Has to precede the pop, which asks the delegate for its animator. The router must be
        // owned by a shared_ptr for shared_from_this to work.
        nav->delegate = std::static_pointer_cast<SaveRouter>(shared_from_this());
        nav->popViewController(true);
    }
}

std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
SaveRouter::navigationControllerAnimationControllerForOperation(NavigationController* nav,
                                                                NavigationOperation op,
                                                                const ViewControllerPtr& from,
                                                                const ViewControllerPtr& to) {
    (void)nav, (void)from, (void)to;
    // The choice rests on m_isBack alone, so a later transition that asks this router gets the
    // same kind of animator.
    if (m_isBack) return std::make_shared<AllProjectsTransitioningAnimator>();
    auto animator = std::make_shared<InvertedPushPopAnimator>();
    animator->operation = op;
    return animator;
}

} // namespace tintora
