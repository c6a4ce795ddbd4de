#include "app/PhotoEditRouter.h"

#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/Dispatch.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/ProjectStateChangeListener.h"
#include "routing/AppStoryboard.h"
#include "routing/NewProjectType.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

void PhotoEditRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                            const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    bool hasMedia = RoutingInfo::hasMedia(info);
    if (hasMedia) {
        auto image = RoutingInfo::mediaImageOf(info);
        if (!image) {
            // A "media" that is no photo cannot start a project: say so.
            if (presenting) StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
            return;
        }
        auto& manager = ProjectManager::shared();
        auto project = manager.createProjectForType(ProjectTypePhotoEditor);
        if (!project) {
            // No project to edit: the editor would open on nothing.
            if (presenting && manager.savingUnavailableReason())
                StandardAlerts::showSavingUnavailableAlert(
                    *presenting, ProjectManager::shared().savingUnavailableMessage());
            else if (presenting)
                StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
            return;
        }
        project->setOriginalImage(image);
        if (auto listener = manager.projectStateChangeListener()) listener->projectCreatedWithImage(image);
    }
    EventTracker::tagEvent(AnalyticsEvent::kProjectStarted,
                           fnd::Dictionary{{EventAttributeKey::kNew, hasMedia ? "YES" : "NO"},
                                           {RoutingKey::kType, newProjectTypeName(NewProjectType::Edit)}});
    // The look the editor starts with is read from its file (once a run) on another thread
    // while the screen is built, instead of on the main thread when the chain is made.
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([] {
        VRNFilterManager::fallbackLookupImage();
    });
    auto editor = sceneForIdiom(kStoryboardName, kSceneIdentifier, kSceneIdentifierPad);
    if (!editor) return;
    const long replace = RoutingInfo::replaceNumberOr(info, kDefaultReplaceNumber);
    if (auto photoEditor = std::dynamic_pointer_cast<PhotoEditViewController>(editor))
        photoEditor->setLaunch(
            ProjectManager::shared().editorLaunch(RoutingInfo::mediaImageOf(info), replace));
    AppStoryboard::storyboard().pushToLast(editor, replace);
}

} // namespace tintora
