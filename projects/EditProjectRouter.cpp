/*
 * Opens the active project in the editor for its kind, once there is storage space to save it.
 * routingViewController picks the route: two kinds go through checkProjectFiles, a collage first
 * asks for photo access, and an unknown kind ends in an alert. routeToEditor then hands over to
 * the editor's own router. The router also acts as the navigation controller's delegate, so
 * allPrjctsNavAnimator must be set or cleared before the editor is pushed.
 */
#include "projects/EditProjectRouter.h"

#include "engagement/AnalyticsEvent.h"
#include "projects/AllProjectsTransitioningAnimator.h"
#include "projects/ProjectManager.h"
#include "projects/TintoraProject.h"

#include "engagement/EventTracker.h"
#include "routing/EditorRouters.h"
#include "routing/RoutingInfo.h"
#include "routing/VRNAccessChecker.h"
#include "ui/StandardAlerts.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"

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
    // Comes before anything else, so a refusal here leaves the delegate unchanged and tags no
    // event.
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        VRNAccessChecker::showNotEnoughStorageSettingAlert(kStorageTitle, kStorageMessage, from);
        return;
    }
    // shared_from_this needs this router to be owned by a shared_ptr already.
    if (from)
        if (auto* nav = from->navigationController())
            nav->delegate = std::static_pointer_cast<EditProjectRouter>(shared_from_this());
    platform::foundation::Dictionary attributes;
    // The kind is added only when there is one; the event is tagged either way, even if no project
    // turns out to be active.
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
        attributes[RoutingKey::kType] = *kind;
    EventTracker::tagEvent(AnalyticsEvent::kSavedProjectClicked, attributes);

    auto project = ProjectManager::shared().activeProject();
    if (!project) return;
    switch (project->projectType()) {
    case ProjectTypeTintora: {
        // Clears an animator left from opening another kind, which would otherwise be handed out
        // for this transition too.
        allPrjctsNavAnimator.reset();
        auto next = EditorRouters::make(ProjectTypeTintora);
        if (checkProjectFiles(from, next)) routeToEditor(from, next);
        break;
    }
    case ProjectTypePhotoEditor: {
        allPrjctsNavAnimator = std::make_shared<AllProjectsTransitioningAnimator>();
        auto next = EditorRouters::make(ProjectTypePhotoEditor);
        if (checkProjectFiles(from, next)) routeToEditor(from, next);
        break;
    }
    case ProjectTypeCollage: {
        // The answer may come after this call has returned, so the callback keeps the router alive
        // but holds the screen weakly. If access is refused and showSettings is false, nothing
        // happens.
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
    default: {
        allPrjctsNavAnimator.reset();
        platform::foundation::log::error("EditProjectRouter: a project of kind " +
                                         std::to_string(project->projectType()) +
                                         " cannot be opened by this version; it stays as it is");
        // The log entry is written even without a screen, but the alert needs one to be presented
        // on.
        if (!from) break;
        auto alert = platform::ui::AlertController::create(kUnknownKindTitle, kUnknownKindMessage);
        alert->overrideUserInterfaceStyle = platform::ui::UserInterfaceStyle::Dark;
        alert->addAction(platform::ui::AlertAction::create("Ok", platform::ui::AlertActionStyle::Default));
        from->presentViewController(alert, true);
        break;
    }
    }
}

// True means the editor can be opened at once. False does not always mean that it stays closed:
// when just the edited image is unreadable, a button of the alert may open it later, which is why
// `next` is passed in.
bool EditProjectRouter::checkProjectFiles(const ViewControllerPtr& from, const RouterProtocolPtr& next) {
    namespace log = platform::foundation::log;
    using platform::ui::AlertAction;
    using platform::ui::AlertActionStyle;
    using platform::ui::AlertController;
    auto project = ProjectManager::shared().activeProject();
    if (!project) return false;
    auto tintora = std::dynamic_pointer_cast<TintoraProject>(project);
    // Reading caches the images, so the editor does not decode them a second time.
    auto original = project->originalImageState();
    // A project that is not a TintoraProject has no edited image to check; it counts as Missing
    // and passes the test further down.
    auto edited = tintora ? tintora->editedImageState() : Project::ImageFileState::Missing;
    // A missing original stops the opening just as an unreadable one does. The edited image only
    // decides the message: if it is readable the user gets the original-lost alert, otherwise the
    // general error.
    if (original != Project::ImageFileState::Readable) {
        log::error(
            "EditProjectRouter: the project's original photo cannot be read; the project stays closed");
        if (!from) return false;
        if (edited == Project::ImageFileState::Readable) {
            auto alert = AlertController::create(kOriginalLostTitle, kOriginalLostMessage);
            alert->overrideUserInterfaceStyle = platform::ui::UserInterfaceStyle::Dark;
            alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
            from->presentViewController(alert, true);
        } else {
            StandardAlerts::showErrorAlertWithError(
                *from, platform::services::ServiceError{"ProjectFiles", 1, kUnreadablePhoto});
        }
        return false;
    }
    // A missing edited image is no obstacle; only a file that is there but cannot be read leads to
    // the question.
    if (edited != Project::ImageFileState::Unreadable) return true;
    log::error("EditProjectRouter: the project's edited image cannot be read; asking the user");
    if (!from) return false;
    auto alert = AlertController::create(kEditedLostTitle, kEditedLostMessage);
    alert->overrideUserInterfaceStyle = platform::ui::UserInterfaceStyle::Dark;
    // The button is pressed after this method has returned. The action therefore holds the router
    // and `next` strongly and the screen weakly, and does nothing if the screen has gone by then.
    auto self = std::static_pointer_cast<EditProjectRouter>(shared_from_this());
    std::weak_ptr<ViewController> weakFrom = from;
    alert->addAction(AlertAction::create(kStartFromOriginal, AlertActionStyle::Default,
                                         [self, weakFrom, next](AlertAction&) {
                                             // The editor starts from the original; the unreadable
                                             // file stays until the user saves.
                                             if (auto from = weakFrom.lock()) self->routeToEditor(from, next);
                                         }));
    alert->addAction(AlertAction::create(kGoBack, AlertActionStyle::Cancel));
    from->presentViewController(alert, true);
    // The caller must not route now, as the choice is left to the alert's buttons.
    return false;
}

void EditProjectRouter::routeToEditor(const ViewControllerPtr& from, const RouterProtocolPtr& next) {
    // With no router for the editor the request ends here without a message.
    if (!next) return;
    // No "media": the editor's router reopens the active project, replacing no screen.
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    next->routingViewController(from, info);
}

std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
EditProjectRouter::navigationControllerAnimationControllerForOperation(NavigationController* nav,
                                                                       NavigationOperation op,
                                                                       const ViewControllerPtr& from,
                                                                       const ViewControllerPtr& to) {
    (void)nav, (void)from, (void)to;
    // The same animator serves both directions, so its direction is set again at each request:
    // Push counts as presenting, other operations do not. With no animator the result is null, and
    // the navigation controller gets no custom transition.
    if (allPrjctsNavAnimator)
        allPrjctsNavAnimator->setIsViewControllerPresenting(op == NavigationOperation::Push);
    return allPrjctsNavAnimator;
}

void EditProjectRouter::showSettingAlert(const ViewControllerPtr& vc) {
    VRNAccessChecker::showPhotoAccessSettingAlert(vc);
}

} // namespace tintora
