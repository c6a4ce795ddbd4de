#include "app/PhotoPopRouter.h"

#include "effects/editors/PhotoPopViewController.h"
#include "platform/graphics/ImageUtils.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

gfx::ImagePtr PhotoPopRouter::scaledForEditor(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    auto size = image->size();
    double longer = std::max(size.width, size.height);
    if (!(longer > 0)) return nullptr;
    double factor = longer >= kMaxSide ? kMaxSide / longer : 1.0;
    int w = std::max(1, static_cast<int>(std::lround(size.width * factor)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * factor)));
    auto upright = gfx::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    auto out = (upright->pixelWidth() == w && upright->pixelHeight() == h)
                   ? upright
                   : gfx::ImageUtils::resize(upright, w, h);
    if (!out) return nullptr;
    return out->scale() == 1.0 ? out : out->withScale(1.0);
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
