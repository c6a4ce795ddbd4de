/*
 * Runs the result screen: it lays out the before/after panel and the buttons, and sends a request
 * whenever its job has no output yet. viewDidLoad() and a newly picked photo both lead to
 * runColorization(), whose answer goes through handleResult() to the panel or to the retry alert.
 * imageRequestModel is the shared state: the panel shows it, the request fills its output, and
 * saving reads that output. It must be set before the view loads.
 */
#include "serverprocessing/ColorizationVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Storyboard.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/ColorizationRouter.h"
#include "serverprocessing/ImageProcessingServerModule.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace log = platform::foundation::log;
using namespace platform::ui;

namespace {

// Builds one icon button; the identifier is used for accessibility only, while the action runs on
// a touch released inside the button.
std::shared_ptr<Button> colorizationIconButton(const std::string& identifier, const std::string& icon,
                                               std::function<void()> action) {
    auto button = Button::create();
    button->setImage(ImageEffects::vrn_imageWithName(icon, platform::foundation::Bundle::main()));
    button->setImageContentMode(ContentMode::ScaleAspectFit);
    button->accessibilityIdentifier = identifier;
    button->addTarget([action](Control&) { action(); }, ControlEventTouchUpInside);
    return button;
}

} // namespace

void ColorizationVC::registerScene() {
    Storyboard::registerScene(kStoryboardName, kSceneIdentifier, [] { return make<ColorizationVC>(); });
}

void ColorizationVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color(0.07, 0.07, 0.08, 1));
    canvasPanelView = make<CanvasPanelView>(Rect());
    root->addSubview(canvasPanelView);

    // The buttons belong to this screen's view, so their actions hold the screen weakly; a strong
    // reference would keep it alive through its own buttons.
    std::weak_ptr<ColorizationVC> weak = std::static_pointer_cast<ColorizationVC>(shared_from_this());
    // Turns a member function into a button action that does nothing once the screen is gone.
    auto act = [weak](void (ColorizationVC::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) (self.get()->*fn)();
        };
    };
    m_cross = colorizationIconButton("crossBtnPressed", "ee_back", act(&ColorizationVC::crossBtnPressed));
    m_export = colorizationIconButton("exportBtnPressed", "ee_save", act(&ColorizationVC::exportBtnPressed));
    m_share = colorizationIconButton("shareBtnPressed", "ee_share", act(&ColorizationVC::shareBtnPressed));
    m_repick = colorizationIconButton("imageRepick", "ee_photo", act(&ColorizationVC::imageRepick));
    for (auto& b : {m_cross, m_export, m_share, m_repick})
        root->addSubview(b);

    waitProgress = ProgressHUD::create(root.get(), ColorizationRouter::kWaitText);
    root->addSubview(waitProgress);
    waitProgress->setHidden(true);
    mediaPickerPresenter = MediaPickerPresenter::create();
    // The panel gets the job before the request starts, so it has the photo while the answer is
    // pending.
    canvasPanelView->inputOutputPairModel = imageRequestModel;
    // Returns at once when the screen comes from ColorizationRouter, which has already stored the
    // output in the job.
    runColorization();
    sharePresenter = SharePresenter::create(shared_from_this());
}

void ColorizationVC::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // Example for a 390 × 844 view with insets of 47 above and 34 below: share sits at x 338 and
    // export at 286, 8 points apart; the photo button starts at y 754; the panel runs from 103 to
    // 742, 12 points above that button.
    const Rect b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double icon = 44, bar = 48;
    const double top = insets.top;
    m_cross->setFrame(Rect(8, top + 2, icon, icon));
    m_share->setFrame(Rect(b.width() - 8 - icon, top + 2, icon, icon));
    m_export->setFrame(Rect(b.width() - 16 - 2 * icon, top + 2, icon, icon));
    const double bottom = b.height() - insets.bottom;
    m_repick->setFrame(Rect(b.width() / 2 - icon / 2, bottom - icon - 12, icon, icon));
    const double panelTop = top + bar + 8;
    // Clamped at 0, because in a very short view the bars take more than the height and the
    // difference turns negative.
    canvasPanelView->setFrame(Rect(0, panelTop, b.width(), std::max(0.0, bottom - icon - 24 - panelTop)));
    if (waitProgress) waitProgress->setFrame(b);
}

void ColorizationVC::runColorization() {
    // An existing output means the work is done. This also makes repeated calls harmless after a
    // success.
    if (!imageRequestModel || imageRequestModel->outputImage) return;
    auto logger = std::make_shared<ModelLogger>(imageRequestModel->inputImage);
    if (!vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
        logger->status = "no internet";
        log::info("No internet Alert should be shown from here.");
        // The overlay is not shown yet at this point, so the alert is raised directly; the second
        // check below goes through handleResult(), which hides the overlay.
        showFailure({ResponseCause::Offline});
        return;
    }
    if (waitProgress) {
        waitProgress->setHidden(false);
        waitProgress->showAnimated(true);
    }
    auto module = ImageProcessingServerModule::create(networkClient);
    // The connection may have gone while the request was being prepared.
    if (!vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
        log::info("Event: ModelManager:: Internet is not available");
        handleResult(nullptr, ResponseStatus::noInternet, {ResponseCause::Offline}, logger);
        return;
    }
    auto model = imageRequestModel;
    // The callbacks hold the screen weakly: if it is closed during the upload, progress and answer
    // are dropped. The module is captured strongly because the local pointer ends with this method
    // while the request is still running.
    std::weak_ptr<ColorizationVC> weak = std::static_pointer_cast<ColorizationVC>(shared_from_this());
    // Upload and download feed the same bar, so it shows the fraction of the current phase, not of
    // the whole request.
    auto progressTo = [weak](float f) {
        if (auto self = weak.lock())
            if (self->waitProgress) self->waitProgress->setProgress(f);
    };
    module->serverComm->checkServerStatus(
        model->pingURL ? *model->pingURL : std::string(),
        [module, model, logger, weak, progressTo](bool healthy) {
            module->sendColorizationRequest(
                model, healthy,
                [logger, progressTo](float f) {
                    logger->uploadProgressed();
                    log::debug(log::format("Uploading:: %f", double(f)));
                    progressTo(f);
                },
                [logger, progressTo](float f) {
                    logger->downloadProgressed();
                    log::debug(log::format("Downloading:: %f", double(f)));
                    progressTo(f);
                },
                [weak, logger](const ImagePtr& image, ResponseStatus status, const ResponseDetail& detail) {
                    if (auto self = weak.lock()) self->handleResult(image, status, detail, logger);
                });
        });
}

void ColorizationVC::handleResult(const ImagePtr& image, ResponseStatus status, const ResponseDetail& detail,
                                  const ModelLoggerPtr& logger) {
    if (waitProgress) waitProgress->hideAnimated(true);
    // Success needs an image as well; a success status without one is reported as a server error.
    if (status == ResponseStatus::success && image && imageRequestModel) {
        if (logger) logger->status = "success";
        imageRequestModel->outputImage = image;
        canvasPanelView->inputOutputPairModel = imageRequestModel;
        // The flag is cleared before the layout pass, and layoutIfNeeded() runs that pass now
        // instead of in the next cycle, so refreshOutputImage() comes after the panel has been
        // laid out with the new output.
        canvasPanelView->isInitialized = false;
        canvasPanelView->setNeedsLayout();
        canvasPanelView->layoutIfNeeded();
        canvasPanelView->refreshOutputImage();
        return;
    }
    if (status == ResponseStatus::noInternet) {
        if (logger) logger->status = "no internet";
        log::info("No internet Alert should be shown from here.");
    } else {
        if (logger) logger->status = "server error";
        log::info("Server error, something went wrong!");
    }
    showFailure(detail);
}

// Offers two ways on: retry repeats the request with the same job, cancel calls restorePrevious()
// on the job. Both closures are weak because the screen owns the alert through tryAgainAlert.
void ColorizationVC::showFailure(const ResponseDetail& detail) {
    std::weak_ptr<ColorizationVC> weak = std::static_pointer_cast<ColorizationVC>(shared_from_this());
    tryAgainAlert = ColorizationRouter::failureAlert(
        detail,
        [weak] {
            if (auto self = weak.lock()) self->runColorization();
        },
        [weak] {
            if (auto self = weak.lock())
                if (self->imageRequestModel) self->imageRequestModel->restorePrevious();
        });
    presentViewController(tryAgainAlert, true);
}

void ColorizationVC::presentPicker() {
    if (!mediaPickerPresenter) return;
    mediaPickerPresenter->delegate = std::static_pointer_cast<ColorizationVC>(shared_from_this());
    mediaPickerPresenter->mediaFilter = PickerMediaType::image;
    // One photo at most, which is why didFinishPickingWithMedia() looks at the first item alone.
    mediaPickerPresenter->selectionLimit = 1;
    mediaPickerPresenter->presentPickerOn(shared_from_this());
}

void ColorizationVC::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // An empty selection, or an item that yields no image, leaves the current job as it was.
    if (media.empty() || !media.front()) return;
    auto photo = media.front()->getImage();
    if (!photo || !imageRequestModel) return;
    auto& settings = ColorizationFirebase::shared();
    if (settings.downloaded != 1) {
        log::info("database not fetched");
        // The new read is not waited for; this photo is scaled with the maxRes in force now.
        settings.retryIfNotApplied();
    }
    imageRequestModel->replaceInput(ColorizationRouter::scaledForUpload(photo, settings.maxRes));
    // runColorization() returns early while the job has an output, so the new photo is sent only
    // if replaceInput() has left it without one.
    runColorization();
}

void ColorizationVC::crossBtnPressed() {
    StandardAlerts::showDiscardEditsAlert(*this);
}

void ColorizationVC::saveOrShare(TNShareType type) {
    // Without a finished output, save and share do nothing. The presenter is checked too, because
    // viewDidLoad() creates it last, after the request has started.
    if (!imageRequestModel || !imageRequestModel->outputImage || !sharePresenter) return;
    sharePresenter->saveImage(imageRequestModel->outputImage, type);
}

} // namespace tintora
