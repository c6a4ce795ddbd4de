#include "app/TintoraRouter.h"

#include "app/MaskGeneratorProvider.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ProgressHUD.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectStateChangeListener.h"
#include "routing/AppStoryboard.h"
#include "routing/NewProjectType.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/TNEditingViewController.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
using platform::graphics::ImagePtr;

void TintoraRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                          const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    if (!RoutingInfo::hasMedia(info)) {
        EventTracker::tagEvent(
            AnalyticsEvent::kProjectStarted,
            fnd::Dictionary{{EventAttributeKey::kNew, "NO"},
                            {RoutingKey::kType, newProjectTypeName(NewProjectType::Tintora)}});
        pushEditor(nullptr, info);
        return;
    }
    auto image = RoutingInfo::mediaImageOf(info);
    if (!image || !presenting) {
        // A "media" that is no photo cannot start a project: say so.
        if (presenting) StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    if (ProjectManager::shared().savingUnavailableReason()) {
        // The new project could not be stored: say why before the mask is worked out.
        StandardAlerts::showSavingUnavailableAlert(*presenting);
        return;
    }
    auto view = presenting->view();
    auto hud = ui::ProgressHUD::create(view.get(), kProgressText);
    view->addSubview(hud);
    hud->showAnimated(true);

    maskGenerator = MaskGeneratorProvider::make();
    maskGenerator->generateMaskWith(
        image, kRequireFace,
        [hud, image, info, presenting](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            fnd::dispatch::main().async([hud, image, info, presenting, mask, error] {
                if (error || !mask) {
                    hud->hideAnimated(true);
                    // A completion with neither mask nor error is reported like an error.
                    std::optional<platform::services::ServiceError> e;
                    if (error) e = toError(*error);
                    StandardAlerts::showErrorAlertWithError(*presenting, e);
                    return;
                }
                auto& manager = ProjectManager::shared();
                auto project = manager.createProjectForType(ProjectTypeTintora);
                if (!project) {
                    // No project to edit: the editor would open on nothing.
                    hud->hideAnimated(true);
                    StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
                    return;
                }
                project->setOriginalImage(image);
                if (auto listener = manager.projectStateChangeListener())
                    listener->projectCreatedWithImage(image);
                EventTracker::tagEvent(
                    AnalyticsEvent::kProjectStarted,
                    fnd::Dictionary{{EventAttributeKey::kNew, "YES"},
                                    {RoutingKey::kType, newProjectTypeName(NewProjectType::Tintora)}});
                hud->hideAnimated(false);
                pushEditor(mask, info);
            });
        },
        kThreshold);
}

void TintoraRouter::pushEditor(const ImagePtr& mask, const vrnkit::VRObjectPtr& info) {
    auto editor = std::dynamic_pointer_cast<TNEditingViewController>(
        sceneForIdiom(kStoryboardName, kSceneIdentifier, kSceneIdentifierPad));
    if (!editor) {
        fnd::log::error("TintoraRouter: the selective-colour editor scene is missing");
        return;
    }
    const long replace = RoutingInfo::replaceNumberOr(info, kDefaultReplaceNumber);
    editor->setLaunch(ProjectManager::shared().editorLaunch(RoutingInfo::mediaImageOf(info), replace));
    editor->setSegmentationMask(mask);
    AppStoryboard::storyboard().pushToLast(editor, replace);
}

} // namespace tintora
