#include "app/CropRouter.h"

#include "photoeditor/CropViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "ui/PushPopAnimator.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;

void CropRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                       const vrnkit::VRObjectPtr& info) {
    if (!presenting) return;
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    auto image = RoutingInfo::mediaImageOf(info);
    if (!image) {
        // Nothing to crop (no photo, or a video): say so rather than open an empty screen.
        platform::foundation::log::warning("CropRouter: no photo to crop");
        StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    // The editor after the crop step gets this very photo when the user skips the crop: it
    // may start its checks while the user looks at the crop screen.
    if (nextRouter) nextRouter->photoAhead(image);
    auto& board = AppStoryboard::storyboard(std::string(kStoryboardName));
    auto& device = ui::Device::current();
    bool pad =
        device.respondsToUserInterfaceIdiom() && device.userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    auto vc = pad ? board.viewControllerByStoryboardID(kSceneIdentifierPad)
                  : board.viewControllerByType(kSceneIdentifier);
    auto crop = std::dynamic_pointer_cast<CropViewController>(vc);
    if (!crop) return;
    crop->setMedia(image);
    crop->setRouter(nextRouter);
    crop->transitioningDelegate = shared_from_this();
    showViewControllerFrom(presenting, crop);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
CropRouter::navigationControllerAnimationControllerForOperation(ui::NavigationController*,
                                                                ui::NavigationOperation op,
                                                                const ui::ViewControllerPtr&,
                                                                const ui::ViewControllerPtr&) {
    auto animator = std::make_shared<PushPopAnimator>();
    animator->operation = op;
    return animator;
}

} // namespace tintora
