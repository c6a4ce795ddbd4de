#pragma once
// The step after the photo picker for the colourisation tool: it limits the photo to the
// server's largest side, makes the job, checks the connection and the server's health,
// uploads the grey copy and opens the result screen with the answer. Failures hide the
// overlay and show the network-error alert naming the cause, whose "Try Again" repeats the
// whole request. Without a configured server (no host, or a client certificate its password
// does not open) the user is told so and nothing is sent.

#include "platform/graphics/Image.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressHUD.h"
#include "routing/Router.h"
#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ModelLogger.h"
#include "serverprocessing/NetworkClient.h"
#include "serverprocessing/ResponseStatus.h"

#include <memory>

namespace tintora {

class ColorizationRouter : public Router {
public:
    static constexpr const char* kUnavailableTitle = "Colorization Unavailable";
    static constexpr const char* kUnavailableMessage =
        "The colorization server is not configured on this device.";
    static constexpr const char* kWaitText = "Please wait\u2026";
    static constexpr const char* kStoryboardName = "ColorizationVC";
    static constexpr const char* kSceneIdentifier = "ColorizationVC";

    ColorizationRouter() : Router(nullptr, "ColorizationRouter") {}
    explicit ColorizationRouter(RouterProtocolPtr next) : Router(std::move(next), "ColorizationRouter") {}
    std::string className() const override { return "ColorizationRouter"; }

    ImageRequestModelPtr imageRequestModel;
    std::shared_ptr<platform::ui::ProgressHUD> progress;
    std::shared_ptr<platform::ui::AlertController> tryAgainAlert;
    vrnkit::VRObjectPtr info;
    // The client the requests go through (null: the shared one).
    std::shared_ptr<NetworkClient> networkClient;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    void requestColorization(const platform::ui::ViewControllerPtr& vc);
    void handleResult(const platform::graphics::ImagePtr& image, ResponseStatus status,
                      const ResponseDetail& detail, const ModelLoggerPtr& logger,
                      const platform::ui::ViewControllerPtr& vc);
    void openResultScreen();

    // The photo redrawn so its longer side is at most `maxRes` (never enlarged), at scale 1.
    // Fractional sides round up to whole pixels, as the drawing context does: 3000 × 2000
    // with 1024 becomes 1024 × 682.67 points, 1024 × 683 pixels.
    static platform::graphics::ImagePtr scaledForUpload(const platform::graphics::ImagePtr& image,
                                                        long maxRes);
    // A processing host is set and the client certificate opens with its password.
    static bool isServerConfigured();
    // The "Colorization Unavailable" alert.
    static void showUnavailableAlert(const platform::ui::ViewControllerPtr& vc);
    // The network-error alert ("Network Error!", "Try Again", "Cancel") with the cause's text.
    static std::shared_ptr<platform::ui::AlertController>
    failureAlert(const ResponseDetail& detail, std::function<void()> onRetry, std::function<void()> onCancel);
};

} // namespace tintora
