#include "app/EffectMaskRouter.h"

#include "app/MaskGeneratorProvider.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ProgressHUD.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
using platform::graphics::ImagePtr;

EffectMaskRouter::EffectMaskRouter(RouterProtocolPtr next, std::string deallocName)
    : Router(std::move(next), std::move(deallocName)), maskGenerator(MaskGeneratorProvider::make()) {}

void EffectMaskRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                             const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    if (!presenting) return;
    auto image = RoutingInfo::mediaImageOf(info);
    if (!image) {
        fnd::log::warning(className() + ": no photo under \"media\"");
        StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    auto view = presenting->view();
    auto hud = ui::ProgressHUD::create(view.get(), kProgressText);
    view->addSubview(hud);
    hud->showAnimated(true);

    std::weak_ptr<Router> weakSelf = shared_from_this();
    maskGenerator->generateMaskWith(
        image, requiresFace(),
        [weakSelf, hud, image, info, presenting](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            fnd::dispatch::main().async([weakSelf, hud, image, info, presenting, mask, error] {
                hud->hideAnimated(true);
                if (error) {
                    StandardAlerts::showErrorAlertWithError(*presenting, toError(*error));
                    return;
                }
                auto self = std::dynamic_pointer_cast<EffectMaskRouter>(weakSelf.lock());
                auto editor = (self && mask) ? self->makeEditor(image, mask) : nullptr;
                if (!editor) {
                    StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
                    return;
                }
                AppStoryboard::storyboard().pushToLast(
                    editor, RoutingInfo::numericReplaceNumberOr(info, kDefaultReplaceNumber));
            });
        },
        thresholdsMask());
}

} // namespace tintora
