#include "collage/CollageRouter.h"

#include "platform/foundation/Log.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

void CollageRouter::routingViewController(const platform::ui::ViewControllerPtr& presenting,
                                          const vrnkit::VRObjectPtr& info) {
    if (!presenting) return;
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    lastIndex = info && info->hasValueForKey(RoutingInfo::kIndex)
                    ? static_cast<long>(info->valueForKey(RoutingInfo::kIndex).toInt())
                    : -1;
    lastReplaceNumber = RoutingInfo::replaceNumberOr(info, 1);
    platform::foundation::log::warning("CollageRouter: the collage editor is not available yet");
    StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
}

} // namespace tintora
