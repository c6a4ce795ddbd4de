/*
 * Builds the app-list screen, starts its loading and presents it without waiting for the result:
 * the list appears first and its table is refreshed when the apps arrive.
 */
#include "app/MakerAppList.h"

#include "engagement/MoreAppsViewController.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

using namespace platform::ui;
using platform::services::BuildSettings;

ViewControllerPtr MakerAppList::present(ViewController& presenter) {
    auto board = Storyboard::storyboardWithName(MoreAppsViewController::kStoryboardName);
    // Null covers a missing storyboard, a missing scene and a scene of another class alike.
    auto list = std::dynamic_pointer_cast<MoreAppsViewController>(
        board ? board->instantiateViewControllerWithIdentifier(MoreAppsViewController::kSceneIdentifier)
              : nullptr);
    if (!list) {
        platform::foundation::log::warning("The app list's screen is not available");
        return nullptr;
    }
    list->setIsPresentedModally(true);
    auto* nav = presenter.navigationController();
    // A presenter outside any navigation controller counts as having its bar visible.
    list->setIsPresenterNavHidden(nav ? nav->isNavigationBarHidden() : false);
    // Loading may outlast the screen, so the callback holds it weakly and does nothing once it has
    // been closed.
    std::weak_ptr<MoreAppsViewController> weak = list;
    list->loadAllAppsWithArtistId(
        static_cast<long>(BuildSettings::shared().integer(BuildSettings::kArtistIdentifier)),
        [weak](bool success, std::optional<platform::services::ServiceError> error) {
            auto screen = weak.lock();
            // On failure the table is left as it was.
            if (screen && success && !error && screen->tableViewMoreApps)
                screen->tableViewMoreApps->reloadData();
        });
    auto wrapper = NavigationController::create(list);
    wrapper->modalPresentationStyle = ModalPresentationStyle::FullScreen;
    presenter.presentViewController(wrapper, true);
    return list;
}

} // namespace tintora
