/*
 * Declares a screen that works on a job given from outside. The owner sets imageRequestModel, and
 * networkClient if needed, before the view loads; from then on the screen sends requests, receives
 * picked photos as the picker's delegate and passes the output to sharing. It must be owned by a
 * shared_ptr, since its methods call shared_from_this().
 */
#pragma once
// The colourisation result screen: the photo and its colourised answer in the before/after
// panel, another photo colourised on the spot, save and share of the colourised image.
// Nothing is kept as a project.

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/SharePresenter.h"
#include "routing/MediaPickerDelegate.h"
#include "routing/MediaPickerPresenter.h"
#include "serverprocessing/CanvasPanelView.h"
#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ModelLogger.h"
#include "serverprocessing/NetworkClient.h"
#include "serverprocessing/ResponseStatus.h"

#include <memory>

namespace tintora {

class ColorizationVC : public platform::ui::ViewController, public MediaPickerDelegate {
public:
    static constexpr const char* kStoryboardName = "ColorizationVC";
    static constexpr const char* kSceneIdentifier = "ColorizationVC";
    std::string className() const override { return "ColorizationVC"; }
    static void registerScene();

    std::shared_ptr<CanvasPanelView> canvasPanelView;
    // Shared with whoever opened the screen; a null job turns requests, new photos and saving into
    // no-ops.
    ImageRequestModelPtr imageRequestModel;
    std::shared_ptr<platform::ui::ProgressHUD> waitProgress;
    std::shared_ptr<MediaPickerPresenter> mediaPickerPresenter;
    std::shared_ptr<SharePresenter> sharePresenter;
    std::shared_ptr<platform::ui::AlertController> tryAgainAlert;
    // Handed to the server module at each request, so a change takes effect from the next one.
    std::shared_ptr<NetworkClient> networkClient;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Does nothing while the job already has an output.
    void runColorization();
    void handleResult(const platform::graphics::ImagePtr& image, ResponseStatus status,
                      const ResponseDetail& detail, const ModelLoggerPtr& logger);
    void presentPicker();
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;

    // Storyboard actions.
    void imageRepick() { presentPicker(); }
    void crossBtnPressed();
    void exportBtnPressed() { saveOrShare(TNShareType::SaveOnly); }
    void shareBtnPressed() { saveOrShare(TNShareType::SaveAndShare); }
    void saveOrShare(TNShareType type);

private:
    // Keeps the alert in tryAgainAlert, replacing the one from an earlier failure.
    void showFailure(const ResponseDetail& detail);
    std::shared_ptr<platform::ui::Button> m_cross, m_export, m_share, m_repick;
};

} // namespace tintora
