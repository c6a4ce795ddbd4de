/*
 * Carries the base navigation step: the record names a scene, the device idiom picks its phone or
 * pad form, and the result is pushed on a navigation stack or, where there is none, presented
 * modally. Beside that path stand the free-space check and the storage alert, which the base step
 * does not call itself; a caller has to run the check and show the alert on its own. The
 * transition callbacks all leave the animation to the platform.
 */
#include "routing/Router.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "routing/AppStoryboard.h"
#include "routing/RouterInfo.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

Router::Router(RouterProtocolPtr next) : Router(std::move(next), "Router") {}

Router::Router(RouterProtocolPtr next, std::string deallocName)
    : nextRouter(std::move(next)), m_deallocName(std::move(deallocName)) {}

Router::~Router() {
    fnd::log::logf(fnd::log::Level::Debug, "dealloc %s", m_deallocName.c_str());
}

void Router::routingViewController(const ui::ViewControllerPtr& presenting, const vrnkit::VRObjectPtr& info) {
    // The cast gives null both for a null record and for one of another class, such as a
    // `RoutingInfo`, so one test covers both. The base step ends here either way and does not call
    // `nextRouter`.
    auto scene = std::dynamic_pointer_cast<RouterInfo>(info);
    if (!scene || !presenting) return;
    auto vc = sceneForIdiom(scene->storyboard, scene->viewControllerID, scene->viewControllerIPadID);
    if (vc) showViewControllerFrom(presenting, vc);
}

bool Router::isPadIdiom() {
    auto& device = ui::Device::current();
    // The order matters: the idiom is read only after the device says it can answer. A device that
    // can't makes the whole expression false and so gets the phone scene.
    return device.respondsToUserInterfaceIdiom() &&
           device.userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

ui::ViewControllerPtr Router::sceneForIdiom(const std::string& storyboard, const std::string& phoneScene,
                                            const std::string& padScene) {
    auto& board = AppStoryboard::storyboard(storyboard);
    return board.viewControllerByStoryboardID(isPadIdiom() ? padScene : phoneScene);
}

bool Router::checkAvailability() const {
    // The volume that holds Documents; an unreadable volume reports 0 free bytes, which fails.
    (void)fnd::Sandbox::documents();
    // The limit is 200 × 1024 × 1024 = 209715200 bytes, so 209715199 free bytes fail.
    return fnd::Sandbox::freeBytes() >= kRequiredFreeBytes;
}

void Router::showMemoryAlert(const ui::ViewControllerPtr& vc) const {
    if (!vc) return;
    auto alert = ui::AlertController::create(kStorageAlertTitle, kStorageAlertMessage,
                                             ui::AlertControllerStyle::Alert);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    vc->presentViewController(alert, true);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
Router::navigationControllerAnimationControllerForOperation(ui::NavigationController*,
                                                            ui::NavigationOperation,
                                                            const ui::ViewControllerPtr&,
                                                            const ui::ViewControllerPtr&) {
    return nullptr;
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
Router::animationControllerForPresentedController(const ui::ViewControllerPtr&, const ui::ViewControllerPtr&,
                                                  const ui::ViewControllerPtr&) {
    return nullptr;
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
Router::animationControllerForDismissedController(const ui::ViewControllerPtr&) {
    return nullptr;
}

void Router::showViewControllerFrom(const ui::ViewControllerPtr& presenting,
                                    const ui::ViewControllerPtr& vc) {
    if (!presenting || !vc) return;
    // `presenting` may itself be a navigation controller, in which case the scene goes on its own
    // stack. This is tested before asking for the stack that `presenting` sits in, so a container
    // is not passed over in favour of an outer one or a modal.
    if (auto nav = dynamic_cast<ui::NavigationController*>(presenting.get())) {
        nav->pushViewController(vc, true);
    } else if (auto nav2 = presenting->navigationController()) {
        nav2->pushViewController(vc, true);
    } else {
        presenting->presentViewController(vc, true);
    }
}

} // namespace tintora
