#pragma once
// The crop step: after the free-storage check, pushes the crop screen with the picked photo
// (or a picked library item's upright image) and hands it the next router, which the crop
// screen calls with the cropped photo.

#include "routing/Router.h"

namespace tintora {

class CropRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "DZMain";
    static constexpr const char* kSceneIdentifier = "CropViewController";
    static constexpr const char* kSceneIdentifierPad = "CropViewControlleriPad";

    explicit CropRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "CropRouter") {}
    static std::shared_ptr<CropRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<CropRouter>(std::move(next));
    }
    std::string className() const override { return "CropRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    // The step after the crop gets this very photo when the user skips the crop: it hears of
    // it as soon as this step does.
    void photoAhead(const platform::graphics::ImagePtr& image) override {
        if (nextRouter) nextRouter->photoAhead(image);
    }

    // The crop screen's appearance; nothing to do.
    void routedViewControllerViewDidAppear(const platform::ui::ViewControllerPtr& vc) { (void)vc; }

    // A slide for pushes and pops.
    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;
};

} // namespace tintora
