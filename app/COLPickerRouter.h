#pragma once
// The collage start step: shows the collage start screen on the visible screen and hands
// it the router that opens the collage editor.

#include "routing/Router.h"

namespace tintora {

class COLPickerRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLPickerController";

    explicit COLPickerRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "COLPickerRouter") {}
    static std::shared_ptr<COLPickerRouter> initWithNext(RouterProtocolPtr next) {
        return std::make_shared<COLPickerRouter>(std::move(next));
    }
    std::string className() const override { return "COLPickerRouter"; }

    // The info is not read.
    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
};

} // namespace tintora
