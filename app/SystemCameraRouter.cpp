/*
 * Shows the camera over a given screen and passes the photo on to the next router. Results come
 * back through the media delegate call, which sorts them into a photo or a cancel; both paths
 * dismiss whatever the presenting screen still shows.
 */
#include "app/SystemCameraRouter.h"

#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;

void SystemCameraRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                               const vrnkit::VRObjectPtr&) {
    presentingViewController = presenting;
    pickerPresenter = MediaPickerPresenter::create();
    auto self = std::dynamic_pointer_cast<SystemCameraRouter>(shared_from_this());
    pickerPresenter->delegate = std::weak_ptr<MediaPickerDelegate>(self);
    pickerPresenter->mediaFilter = PickerMediaType::image;
    pickerPresenter->presentCameraOn(presenting, 0);
}

void SystemCameraRouter::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // An empty list and a null first item both count as a cancel; later items are ignored.
    if (media.empty() || !media.front()) {
        imagePickerControllerDidCancel();
        return;
    }
    imagePickerControllerDidFinishPickingMediaWithInfo(media.front()->getImage());
}

void SystemCameraRouter::imagePickerControllerDidFinishPickingMediaWithInfo(
    const platform::graphics::ImagePtr& image) {
    auto presenting = presentingViewController.lock();
    if (presenting && presenting->presentedViewController()) presenting->dismissViewController(true);
    // The dismissal is requested before the next step is routed. Without an image the chain stops
    // here, though nextRouter stays set.
    if (nextRouter && image) nextRouter->routingViewController(presenting, RoutingInfo::withMedia(image));
}

void SystemCameraRouter::imagePickerControllerDidCancel() {
    // Dropping the next router means a photo delivered after a cancel cannot continue the chain.
    nextRouter.reset();
    auto presenting = presentingViewController.lock();
    if (presenting && presenting->presentedViewController()) presenting->dismissViewController(true);
}

} // namespace tintora
