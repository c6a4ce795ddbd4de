/*
 * Slides a text-only banner down over the visible screen, holds it, slides it back up and removes
 * it. One flag in this file, shared by all callers, marks a banner as running: it is raised before
 * the first animation and lowered at the end of the second, which the first starts when it
 * completes.
 */
#include "ui/CustomAlertManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/CustomTopAlertView.h"

namespace tintora {

using namespace platform::ui;

namespace {
bool g_showing = false;
// Whether the window the banner goes into has a notch (a top inset above 20 points).
bool windowHasNotch(const View* view) {
    auto* w = view->window();
    return w && w->safeAreaInsets().top > 20;
}
} // namespace

ViewControllerPtr CustomAlertManager::topMostViewController() {
    Window* key = nullptr;
    for (Window* w : Application::shared().windows())
        if (w->isKeyWindow()) {
            key = w;
            break;
        }
    if (!key) return nullptr;
    // A key window whose root is not a navigation controller yields nullptr, and then no banner
    // appears.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(key->rootViewController()))
        return nav->visibleViewController();
    return nullptr;
}

bool CustomAlertManager::isShowing() {
    return g_showing;
}

// Lowers the flag only; a banner already on screen stays and finishes its animations.
void CustomAlertManager::resetForTesting() {
    g_showing = false;
}

void CustomAlertManager::showNoInternetConnectionAlert() {
    auto top = topMostViewController();
    // Must come before the flag is raised: leaving after that point would block later banners, as
    // no animation would lower it.
    if (!top) return;
    if (g_showing) return;
    g_showing = true;
    auto container = top->view();
    double h = windowHasNotch(container.get()) ? 84 : 64;
    double w = container->bounds().width();
    // Starts just above the top edge: with a notch it travels from y = -84 to 0, otherwise from
    // -64.
    auto banner = CustomTopAlertView::create(Rect(0, -h, w, h));
    banner->configure(nullptr, std::string(kNoInternetText));
    container->addSubview(banner);
    View::animateWithDuration(
        kSlideInDuration, [banner, w, h] { banner->setFrame(Rect(0, 0, w, h)); },
        [banner, w, h](bool) {
            View::animateWithDuration(
                kSlideOutDuration, kHoldDelay, AnimationOptionNone,
                [banner, w, h] { banner->setFrame(Rect(0, -h, w, h)); },
                [banner](bool) {
                    banner->removeFromSuperview();
                    g_showing = false;
                });
        });
}

} // namespace tintora
