#pragma once
// The last step into the selective-colour editor. With a photo under "media" it asks a new
// mask generator for the photo's subject mask (no face required, not thresholded) under a
// "Please wait..." overlay, then creates a selective-colour project from the photo, sends
// "PROJECT_STARTED" and pushes the editor with the mask. Without a photo it reopens the
// active project with no mask. The editor replaces "replaceNumber" screens (default 1).
//
// As soon as the photo is known before it (`photoAhead`: as the picker closes, at the crop
// step), the photo's mask and stored form are started in the background, so a Skip, which
// hands on that very photo, finds them made.

#include "platform/foundation/Eventual.h"
#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"

#include <memory>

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

    // The generator of the last routing, made for it or when its photo was first known.
    std::shared_ptr<MaskGenerator> maskGenerator;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    void photoAhead(const platform::graphics::ImagePtr& image) override;

private:
    // The stored form of the photo known ahead, made in the background; all of it is touched
    // on the main thread only.
    struct StoredFormAhead {
        std::weak_ptr<const platform::graphics::Image> photo;
        platform::foundation::Eventual<platform::graphics::ImagePtr> stored;
    };
    std::shared_ptr<StoredFormAhead> m_storedAhead;

    // `storedForm`, when given, is the editor's upright stored form of `photo`, made beforehand.
    static void pushEditor(const platform::graphics::ImagePtr& mask, const vrnkit::VRObjectPtr& info,
                           const platform::graphics::ImagePtr& photo = nullptr,
                           const platform::graphics::ImagePtr& storedForm = nullptr);
};

} // namespace tintora
