#pragma once
// The camera step: shows the camera over the presenting screen and hands the photo taken
// to the next step as {"media": image}; a cancel ends the chain. This machine has no
// camera, so the step reports "no camera" to the user instead.

#include "app/ALLPickerRouter.h"
#include "platform/graphics/Image.h"

namespace tintora {

class SystemCameraRouter : public ALLPickerRouter {
public:
    explicit SystemCameraRouter(RouterProtocolPtr next = nullptr)
        : ALLPickerRouter(std::move(next), "SystemCameraRouter") {}
    std::string className() const override { return "SystemCameraRouter"; }

    // The info is not read.
    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    // A photo was taken: close the camera and pass the original image on.
    void
    imagePickerControllerDidFinishPickingMediaWithInfo(const platform::graphics::ImagePtr& originalImage);
    void imagePickerControllerDidCancel();
    // The camera screen delivers through the two calls above; the presenter's empty list
    // (no camera) ends the chain.
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;
};

} // namespace tintora
