/*
 * Takes a picked photo through the colourisation request and on to the result screen.
 * routingViewController() makes the checks that need no network, shows the overlay and builds the
 * job; requestColorization() sends it; success and failure alike end in handleResult(), which
 * either opens the screen or offers a retry. The job, overlay and routing info stay in members
 * between these steps, so a retry sends the same job again without scaling the photo anew.
 */
#include "serverprocessing/ColorizationRouter.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/ColorizationVC.h"
#include "serverprocessing/ImageProcessingServerModule.h"
#include "serverprocessing/PKCS12.h"
#include "serverprocessing/ServerSettings.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"
#include "vrnkit/VRNInternetConnection.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace log = platform::foundation::log;
using namespace platform::ui;

ImagePtr ColorizationRouter::scaledForUpload(const ImagePtr& image, long maxRes) {
    if (!image) return nullptr;
    const Size size = image->size();
    const double longer = std::max(size.width, size.height);
    if (longer <= 0) return nullptr;
    // A photo already within the limit keeps factor 1. For 4000 × 1001 and a limit of 1024 the
    // factor is 0.256, which gives 1024 × 257 because 256.256 rounds up.
    const double factor = longer >= double(maxRes) ? double(maxRes) / longer : 1.0;
    // Whole pixels at scale 1, fractional sides rounded up; shrinking averages the source
    // pixels under each target pixel (an area filter).
    const int width = std::max(1, int(std::ceil(size.width * factor - 1e-9)));
    // The tiny amount taken off before rounding up absorbs floating-point error: a product of
    // 768.0000000000001 must give 768, not 769. The lower bound of 1 keeps a very narrow photo
    // from losing a side.
    const int height = std::max(1, int(std::ceil(size.height * factor - 1e-9)));
    auto upright = platform::graphics::ImageUtils::drawUpright(image);
    // Already the right pixel size, so no resampling is needed and only the scale is brought to 1.
    if (upright && upright->pixelWidth() == width && upright->pixelHeight() == height)
        return upright->scale() == 1.0 ? upright : upright->withScale(1.0);
    return platform::graphics::ImageUtils::resize(upright, width, height);
}

bool ColorizationRouter::isServerConfigured() {
    // The host is checked first, so the certificate file is not opened at all when there is
    // nowhere to send to.
    if (ServerSettings::processingHostName().empty()) return false;
    return PKCS12::fromFile(ServerSettings::clientCertificateFile(),
                            ServerSettings::clientCertificatePassword())
        .ok();
}

void ColorizationRouter::showUnavailableAlert(const ViewControllerPtr& vc) {
    if (!vc) return;
    auto alert = AlertController::create(kUnavailableTitle, kUnavailableMessage);
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Default));
    vc->presentViewController(alert, true);
}

std::shared_ptr<AlertController> ColorizationRouter::failureAlert(const ResponseDetail& detail,
                                                                  std::function<void()> onRetry,
                                                                  std::function<void()> onCancel) {
    return StandardAlerts::networkErrorAlert(detail.message(), std::move(onRetry), std::move(onCancel));
}

void ColorizationRouter::routingViewController(const ViewControllerPtr& presenting,
                                               const vrnkit::VRObjectPtr& routingInfo) {
    if (!presenting) return;
    // Every check that can end the routing comes before the overlay is created, so none of these
    // returns has to hide it.
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    auto photo = RoutingInfo::mediaImageOf(routingInfo);
    if (!photo) return;
    if (!isServerConfigured()) {
        log::warning("ColorizationRouter: no processing server or client certificate is configured");
        showUnavailableAlert(presenting);
        return;
    }
    progress = ProgressHUD::create(presenting->view().get(), kWaitText);
    presenting->view()->addSubview(progress);
    progress->showAnimated(true);

    auto& settings = ColorizationFirebase::shared();
    if (settings.downloaded != 1) {
        log::info("database not fetched");
        // The retry is not waited for. Unless its answer arrives at once, the photo below is
        // scaled with the maxRes already in force.
        settings.retryIfNotApplied();
    }
    imageRequestModel = ImageRequestModel::create(scaledForUpload(photo, settings.maxRes));
    info = routingInfo;
    requestColorization(presenting);
}

// Sends the current imageRequestModel; called for the first attempt and again by the alert's
// retry. The router must be owned by a shared_ptr, since shared_from_this() is used here.
void ColorizationRouter::requestColorization(const ViewControllerPtr& vc) {
    auto logger = std::make_shared<ModelLogger>(imageRequestModel ? imageRequestModel->inputImage : nullptr);
    auto self = std::static_pointer_cast<ColorizationRouter>(shared_from_this());
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    if (!connection.isInternetConnected()) {
        logger->status = "no internet";
        log::info("No internet Alert should be shown from here.");
        handleResult(nullptr, ResponseStatus::noInternet, {ResponseCause::Offline}, logger, vc);
        return;
    }
    auto module = ImageProcessingServerModule::create(networkClient);
    // The connection may have gone while the request was being prepared.
    if (!connection.isInternetConnected()) {
        log::info("Event: ModelManager:: Internet is not available");
        handleResult(nullptr, ResponseStatus::noInternet, {ResponseCause::Offline}, logger, vc);
        return;
    }
    // The callbacks hold the router and the module strongly, so both last until the answer, but
    // the presenting controller only weakly, so a pending request does not keep a closed screen
    // alive.
    std::weak_ptr<ViewController> weakVC = vc;
    auto model = imageRequestModel;
    module->serverComm->checkServerStatus(
        model && model->pingURL ? *model->pingURL : std::string(),
        [self, module, model, logger, weakVC](bool healthy) {
            // The health result does not end the flow here; it is passed on, and
            // sendColorizationRequest() reports the outcome through the last callback.
            module->sendColorizationRequest(
                model, healthy,
                [logger](float f) {
                    logger->uploadProgressed();
                    log::debug(log::format("Uploading:: %f", double(f)));
                },
                [logger](float f) {
                    logger->downloadProgressed();
                    log::debug(log::format("Downloading:: %f", double(f)));
                },
                [self, logger, weakVC](const ImagePtr& image, ResponseStatus status,
                                       const ResponseDetail& detail) {
                    self->handleResult(image, status, detail, logger, weakVC.lock());
                });
        });
}

// The single end of a request, whether answered or stopped for lack of a connection. The overlay
// is hidden first, so no outcome leaves it on screen.
void ColorizationRouter::handleResult(const ImagePtr& image, ResponseStatus status,
                                      const ResponseDetail& detail, const ModelLoggerPtr& logger,
                                      const ViewControllerPtr& vc) {
    if (progress) progress->hideAnimated(true);
    // A success status without an image does not pass this test and is handled as a server error.
    if (status == ResponseStatus::success && image && imageRequestModel) {
        if (logger) logger->status = "success";
        // Stored before the screen opens: ColorizationVC starts its own request on loading unless
        // the job already has an output.
        imageRequestModel->outputImage = image;
        openResultScreen();
        return;
    }
    if (status == ResponseStatus::noInternet) {
        if (logger) logger->status = "no internet";
        log::info("No internet Alert should be shown from here.");
    } else {
        if (logger) logger->status = "server error";
        log::info("Server error, something went wrong!");
    }
    // With the presenting controller gone there is nowhere to show the alert, so the failure ends
    // with the log entry.
    if (!vc) return;
    // The router owns the alert through tryAgainAlert, so a strong reference in the retry closure
    // would form a cycle and neither would be freed.
    std::weak_ptr<ColorizationRouter> weak = std::static_pointer_cast<ColorizationRouter>(shared_from_this());
    std::weak_ptr<ViewController> weakVC = vc;
    tryAgainAlert = failureAlert(detail,
                                 [weak, weakVC] {
                                     auto self = weak.lock();
                                     auto target = weakVC.lock();
                                     if (!self || !target) return;
                                     if (self->progress) {
                                         target->view()->addSubview(self->progress);
                                         self->progress->showAnimated(true);
                                     }
                                     self->requestColorization(target);
                                 },
                                 {});
    vc->presentViewController(tryAgainAlert, true);
}

void ColorizationRouter::openResultScreen() {
    auto screen =
        std::dynamic_pointer_cast<ColorizationVC>(AppStoryboard::storyboard(std::string(kStoryboardName))
                                                      .viewControllerByStoryboardID(kSceneIdentifier));
    // Null when the scene is not registered or makes another type; ColorizationVC::registerScene()
    // must have run before this.
    if (!screen) return;
    // The job and client are handed over before the push, because viewDidLoad() reads both.
    screen->imageRequestModel = imageRequestModel;
    screen->networkClient = networkClient;
    AppStoryboard::storyboard(std::string(kStoryboardName))
        .pushToLast(screen, RoutingInfo::replaceNumberOr(info, 0));
}

} // namespace tintora
