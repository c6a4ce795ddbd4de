#pragma once
// The collage start screen. It embeds the media picker behind its own top bar (photos
// only, up to nine, numbered) and holds the router that opens the collage editor
// (`setRouter`), starting it with the chosen layout's index; for now it offers the first
// layout ("btnStartCollagePressed") and a back control, and the layout catalogue joins it
// later.

#include "mediapicker/VRNMediaPickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "routing/RouterProtocol.h"

#include <memory>

namespace tintora {

class COLPickerController : public platform::ui::ViewController,
                            public mediapicker::VRNMediaPickerControllerDelegate,
                            public mediapicker::CollagePickerDelegate {
public:
    static constexpr long kPickerImageLimit = 9;
    static constexpr double kPickerImageSide = 1024;
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLPickerController";
    std::string className() const override { return "COLPickerController"; }

    void setRouter(RouterProtocolPtr router) { m_router = std::move(router); }
    RouterProtocolPtr router() const { return m_router; }

    // Calls the router from this screen with {"index": index}.
    void startCollageWithIndex(long index);
    void btnStartCollagePressed() { startCollageWithIndex(0); }
    void btnBackPressed();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // The embedded picker (media type photos, nine at most, numbered, 1024-pixel images).
    void embedPicker();
    std::shared_ptr<mediapicker::VRNMediaPickerController> pickerController;
    bool showingAlert = false;
    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<platform::ui::View> viewColContainer;
    std::shared_ptr<platform::ui::Label> lblTitle;

    // VRNMediaPickerControllerDelegate
    void mediaPickerDidFinishPickingMediaWithInfo(mediapicker::VRNMediaPickerController*,
                                                  const std::vector<mediapicker::MediaPtr>&) override {}
    std::optional<bool> shouldHideCancelBtn() override { return true; }
    void showingLimitationAlert(bool showing) override;
    // CollagePickerDelegate: the media list joins this screen with the collage editor.
    void addImageWithDegradedImage(const platform::graphics::ImagePtr&, const std::string&) override {}
    void updateImagWithFullResImage(const platform::graphics::ImagePtr&, const std::string&) override {}
    void removeImageForIdentifier(const std::string&) override {}

private:
    double topBarInset() const;
    RouterProtocolPtr m_router;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_startButton;
};

} // namespace tintora
