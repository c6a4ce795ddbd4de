#include "app/PhotoPopRouter.h"

#include "effects/editors/PhotoPopViewController.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

gfx::ImagePtr PhotoPopRouter::scaledForEditor(const gfx::ImagePtr& image) {
    return PhotoPopViewController::scaledForEditor(image);
}

void PhotoPopRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                           const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    auto& board = AppStoryboard::storyboard(std::string(kStoryboardName));
    auto editor = std::dynamic_pointer_cast<PhotoPopViewController>(
        board.viewControllerByStoryboardID(kSceneIdentifier));
    if (!editor) return;
    auto image = scaledForEditor(RoutingInfo::mediaImageOf(info));
    if (!image) {
        if (presenting) StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    editor->image = image;
    AppStoryboard::storyboard().pushToLast(editor,
                                           RoutingInfo::numericReplaceNumberOr(info, kDefaultReplaceNumber));
}

} // namespace tintora
