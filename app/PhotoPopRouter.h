#pragma once
// The last step into the pop-effect editor: after the free-storage check, the editor gets
// the photo scaled so its longer side is at most 1024 pixels and is pushed replacing
// "replaceNumber" screens (default 0). A step without a photo shows the error alert.
// The scaled photo is made in the background as soon as the photo is known (`photoAhead`,
// as the picker closes), so the push does not wait for it.

#include "platform/foundation/Eventual.h"
#include "platform/graphics/Image.h"
#include "routing/Router.h"

#include <memory>

namespace tintora {

class PhotoPopRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "PhotoPopViewController";
    static constexpr const char* kSceneIdentifier = "PhotoPopViewController";
    static constexpr double kMaxSide = 1024;
    static constexpr long kDefaultReplaceNumber = 0;

    explicit PhotoPopRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "PhotoPopRouter") {}
    std::string className() const override { return "PhotoPopRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    void photoAhead(const platform::graphics::ImagePtr& image) override;

    // Factor 1024 / L for a longer side L of at least 1024, else 1; redrawn at scale 1.
    static platform::graphics::ImagePtr scaledForEditor(const platform::graphics::ImagePtr& image);

private:
    // The scaled copy of the photo known ahead, made in the background; main thread only.
    struct Ahead {
        std::weak_ptr<const platform::graphics::Image> photo;
        platform::foundation::Eventual<platform::graphics::ImagePtr> scaled;
    };
    std::shared_ptr<Ahead> m_ahead;
};

} // namespace tintora
