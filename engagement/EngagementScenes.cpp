#include "engagement/EngagementScenes.h"

#include "engagement/MoreAppsViewController.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

void EngagementScenes::registerAll() {
    platform::ui::Storyboard::registerScene(MoreAppsViewController::kStoryboardName,
                                            MoreAppsViewController::kSceneIdentifier,
                                            [] { return platform::ui::make<MoreAppsViewController>(); });
}

} // namespace tintora
