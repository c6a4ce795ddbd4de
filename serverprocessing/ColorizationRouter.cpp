#include "serverprocessing/ColorizationRouter.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "routing/RoutingInfo.h"

namespace tintora {

void ColorizationRouter::routingViewController(const platform::ui::ViewControllerPtr& presenting,
                                               const vrnkit::VRObjectPtr& info) {
    if (!presenting) return;
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    lastImage = RoutingInfo::mediaImageOf(info);
    lastReplaceNumber = RoutingInfo::replaceNumberOr(info, 0);
    if (!lastImage)
        platform::foundation::log::warning("ColorizationRouter: no photo to colourise");
    else
        platform::foundation::log::warning("ColorizationRouter: the colourisation flow is not available yet");
    auto alert = platform::ui::AlertController::create(kUnavailableTitle, kUnavailableMessage);
    alert->overrideUserInterfaceStyle = platform::ui::UserInterfaceStyle::Dark;
    alert->addAction(platform::ui::AlertAction::create("Ok", platform::ui::AlertActionStyle::Default));
    presenting->presentViewController(alert, true);
}

} // namespace tintora
