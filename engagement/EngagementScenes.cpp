/*
 * Ties the two app-list screens to separate scene identifiers in one storyboard. What is
 * registered are factories, each making a new screen per call, so registerAll has to run before
 * either scene is asked for.
 */
#include "engagement/EngagementScenes.h"

#include "engagement/MoreAppsViewController.h"
#include "engagement/VRNMoreAppsVC.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

void EngagementScenes::registerAll() {
    platform::ui::Storyboard::registerScene(MoreAppsViewController::kStoryboardName,
                                            MoreAppsViewController::kSceneIdentifier,
                                            [] { return platform::ui::make<MoreAppsViewController>(); });
    platform::ui::Storyboard::registerScene(MoreAppsViewController::kStoryboardName,
                                            VRNMoreAppsVC::kSceneIdentifier,
                                            [] { return platform::ui::make<VRNMoreAppsVC>(); });
}

} // namespace tintora
