/*
 * Runs one pick as a chain step: routingViewController opens the picker with this router as its
 * delegate, and didFinishPickingWithMedia turns the result into a RoutingInfo for nextRouter. The
 * presenting controller and project type are stored at the start and read back by the later
 * callbacks, so routingViewController has to come first. Only a weak reference to the presenting
 * controller is held, so the callbacks lock it again before use.
 */
#include "app/ALLPickerRouter.h"

#include "content/VRNPromoArtworkManager.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "routing/RoutingInfo.h"
#include "ui/PushPopAnimator.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

void ALLPickerRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                            const vrnkit::VRObjectPtr& info) {
    presentingViewController = presenting;
    pickerPresenter = MediaPickerPresenter::create();
    // shared_from_this yields a base pointer, hence the cast. The router must already be owned by
    // a shared_ptr here. The delegate is weak because the router owns the presenter, and a strong
    // link back would keep both alive.
    auto self = std::dynamic_pointer_cast<ALLPickerRouter>(shared_from_this());
    pickerPresenter->delegate = std::weak_ptr<MediaPickerDelegate>(self);
    pickerPresenter->mediaFilter = PickerMediaType::image;
    pickerPresenter->selectionLimit = 1;
    pickerPresenter->presentPickerOn(presenting);

    // Assigned on every run, so the photo-selected event carries the type of the current run and
    // not of an earlier one.
    strProjectType = RoutingInfo::typeOf(info);
    if (strProjectType)
        EventTracker::tagEvent(AnalyticsEvent::kPickerScreen,
                               fnd::Dictionary{{RoutingKey::kType, *strProjectType}});
}

void ALLPickerRouter::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    if (media.empty() || !media.front()) {
        // The picker closed without a photo: a promotional sticker waiting for this pick is
        // dropped, so that no later editor places it unasked.
        VRNPromoArtworkManager::shareInstance().setInfoSelectedPromoArtwork(nullptr);
        return;
    }
    auto info = RoutingInfo::create();
    // Only the first item is read. A video is looked at only when the item gives no image.
    if (auto image = media.front()->getImage())
        info->setMediaImage(image);
    else if (auto video = media.front()->getVideo())
        info->setMediaVideo(video);
    if (strProjectType)
        EventTracker::tagEvent(AnalyticsEvent::kPhotoSelected,
                               fnd::Dictionary{{RoutingKey::kType, *strProjectType}});
    // Done before the next step starts, so that step finds a navigation stack without the artwork
    // screen.
    removeArtworkViewController();
    if (nextRouter) nextRouter->routingViewController(presentingViewController.lock(), info);
}

void ALLPickerRouter::removeArtworkViewController() {
    auto presenting = presentingViewController.lock();
    if (!presenting) return;
    auto nav = presenting->navigationController();
    if (!nav) return;
    // The edits go to a local copy, which takes effect only through setViewControllers below. A
    // stack of home, artwork, editor becomes home, editor.
    auto stack = nav->viewControllers();
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] && stack[i]->className() == kArtworkScreenClass) {
            fnd::log::logf(fnd::log::Level::Info, "VRNArtWorkViewController => %ld", static_cast<long>(i));
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing shifts the later entries down, so the loop ends here instead of going on
            // with a stale index.
            break;
        }
    }
    nav->setViewControllers(stack, false);
}

void ALLPickerRouter::dismissMediaPicker() {
    // With no next router a late pick leads nowhere. Another chain needs setNextRouter first.
    nextRouter.reset();
    VRNPromoArtworkManager::shareInstance().setInfoSelectedPromoArtwork(nullptr);
    removeArtworkViewController();
    if (auto presenting = presentingViewController.lock())
        if (auto nav = presenting->navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
ALLPickerRouter::navigationControllerAnimationControllerForOperation(ui::NavigationController*,
                                                                     ui::NavigationOperation op,
                                                                     const ui::ViewControllerPtr&,
                                                                     const ui::ViewControllerPtr&) {
    auto animator = std::make_shared<PushPopAnimator>();
    animator->operation = op;
    return animator;
}

} // namespace tintora
