/*
 * Loads the collage start screen from its storyboard, passes it the next router and shows it
 * through the default storyboard object.
 */
#include "app/COLPickerRouter.h"

#include "collage/COLPickerController.h"
#include "platform/ui/NavigationController.h"
#include "routing/AppStoryboard.h"

namespace tintora {

namespace ui = platform::ui;

void COLPickerRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                            const vrnkit::VRObjectPtr&) {
    auto& board = AppStoryboard::storyboard(std::string(kStoryboardName));
    auto start =
        std::dynamic_pointer_cast<COLPickerController>(board.viewControllerByStoryboardID(kSceneIdentifier));
    if (!start) return;
    start->setRouter(nextRouter);
    // The presenting screen is optional. Any delegate its navigation controller had is gone before
    // the new screen is shown.
    if (presenting)
        if (auto nav = presenting->navigationController()) nav->delegate.reset();
    AppStoryboard::storyboard().showViewController(start);
}

} // namespace tintora
