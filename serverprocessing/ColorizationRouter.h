#pragma once
// The step after the photo picker for the colourisation tool: it receives {"media": the
// picked photo} and opens the colourisation flow. The flow's screens join the app later;
// until then the step checks storage and, with no flow to open, tells the user that the
// feature is not available (not that the photo is at fault).

#include "platform/graphics/Image.h"
#include "routing/Router.h"

namespace tintora {

class ColorizationRouter : public Router {
public:
    // What the step says while the colourisation flow is not part of the app.
    static constexpr const char* kUnavailableTitle = "Colorization is not available";
    static constexpr const char* kUnavailableMessage =
        "This feature is not available in this version of the app.";

    ColorizationRouter() : Router(nullptr, "ColorizationRouter") {}
    std::string className() const override { return "ColorizationRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    // The photo of the last step and how many screens its flow would replace (default 0).
    platform::graphics::ImagePtr lastImage;
    long lastReplaceNumber = 0;
};

} // namespace tintora
