/*
 * Builds the callable that puts an ad on screen: it finds the controller to present from, presents
 * an ad screen there and gives the ad a handler that takes the screen down again.
 */
#include "platform/services/screens/AdScreenPresenter.h"

#include "platform/services/FullScreenPresentingAd.h"
#include "platform/services/screens/AdScreenViewController.h"

namespace platform::services {

AdPresenter AdScreenPresenter::presenter(std::function<std::shared_ptr<ui::ViewController>()> root) {
    return [root](const std::shared_ptr<FullScreenPresentingAd>& ad) {
        auto host = root ? root() : nullptr;
        if (!host || !ad) return false;
        // Walks to the end of the chain: if the root presents A and A presents B, the ad screen is
        // presented from B.
        while (auto presented = host->presentedViewController())
            host = presented;
        auto screen = ui::make<AdScreenViewController>(std::weak_ptr<FullScreenPresentingAd>(ad));
        screen->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        host->presentViewController(screen, false);
        // The ad holds the handler, so the handler holds the screen weakly and does not keep it
        // alive.
        std::weak_ptr<ui::ViewController> weakScreen = screen;
        ad->setDismissHandler([weakScreen] {
            auto s = weakScreen.lock();
            if (s && s->presentingViewController()) s->dismissViewController(false);
        });
        return true;
    };
}

} // namespace platform::services
