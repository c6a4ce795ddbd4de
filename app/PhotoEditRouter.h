#pragma once
// The last step into the photo editor. With a photo under "media" it creates a photo-edit
// project from it; without one it reopens the active project. Then it sends
// "PROJECT_STARTED" and pushes the editor, replacing "replaceNumber" screens (default 1:
// the crop screen that called it).

#include "routing/Router.h"

namespace tintora {

class PhotoEditRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "PEMain";
    static constexpr const char* kSceneIdentifier = "PhotoEditViewController";
    static constexpr const char* kSceneIdentifierPad = "PhotoEditViewControlleriPad";
    static constexpr long kDefaultReplaceNumber = 1;

    explicit PhotoEditRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "PhotoEditRouter") {}
    std::string className() const override { return "PhotoEditRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
};

} // namespace tintora
