#pragma once
// The last step into the selective-colour editor. With a photo under "media" it asks a new
// mask generator for the photo's subject mask (no face required, not thresholded) under a
// "Please wait..." overlay, then creates a selective-colour project from the photo, sends
// "PROJECT_STARTED" and pushes the editor with the mask. Without a photo it reopens the
// active project with no mask. The editor replaces "replaceNumber" screens (default 1).

#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"

namespace tintora {

class TintoraRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "TNMain";
    static constexpr const char* kSceneIdentifier = "TNEditingViewController";
    static constexpr const char* kSceneIdentifierPad = "TNEditingViewControlleriPad";
    static constexpr const char* kProgressText = "Please wait...";
    static constexpr long kDefaultReplaceNumber = 1;
    static constexpr bool kRequireFace = false;
    static constexpr bool kThreshold = false;

    explicit TintoraRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "TintoraRouter") {}
    std::string className() const override { return "TintoraRouter"; }

    // The generator of the last routing (a new one each time).
    std::shared_ptr<MaskGenerator> maskGenerator;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

private:
    // `storedForm`, when given, is the editor's upright stored form of `photo`, made beforehand.
    static void pushEditor(const platform::graphics::ImagePtr& mask, const vrnkit::VRObjectPtr& info,
                           const platform::graphics::ImagePtr& photo = nullptr,
                           const platform::graphics::ImagePtr& storedForm = nullptr);
};

} // namespace tintora
