#pragma once
// The text-to-image screen: type a prompt, pick a style and a size, generate, and see the
// image in the result panel (one image, zoomable); save it or save and share it. Failures
// show the screen's error panel naming the cause, the keyword-policy alert or the
// no-connection banner. Save and share wait for the first generated image. Nothing is kept
// as a project.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/SharePresenter.h"
#include "serverprocessing/AIArtAPICaller.h"
#include "serverprocessing/CanvasPanelView.h"
#include "serverprocessing/EditingAlert.h"
#include "serverprocessing/ErrorAlertDelegate.h"
#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ResponseStatus.h"
#include "serverprocessing/SizeCV.h"
#include "serverprocessing/SizeCVDelegate.h"
#include "serverprocessing/StyleCV.h"
#include "serverprocessing/StyleCVDelegate.h"
#include "serverprocessing/UpdateDataProtocol.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class AiArtVC : public platform::ui::ViewController,
                public platform::ui::TextViewDelegate,
                public UpdateDataProtocol,
                public StyleCVDelegate,
                public SizeCVDelegate,
                public ErrorAlertDelegate {
public:
    static constexpr const char* kStoryboardName = "AiArt";
    static constexpr const char* kSceneIdentifier = "AiArtVC";
    static constexpr const char* kWaitText = "Please wait...";
    static constexpr const char* kInvalidPrompts = "Invalid prompts detected";
    static constexpr const char* kNotConfiguredTitle = "Not Configured";
    static constexpr const char* kNotConfiguredMessage = "Text to image is not set up";
    static constexpr const char* kNotConfiguredDetail = "on this device.";
    std::string className() const override { return "AiArtVC"; }
    static void registerScene();
    ~AiArtVC() override;

    // Outlets.
    std::shared_ptr<platform::ui::Label> promptLabel;
    platform::ui::ViewPtr textViewBg;
    std::shared_ptr<platform::ui::TextView> textField;
    std::shared_ptr<platform::ui::Label> placeholderLabel, firstTextLabel, secondTextLabel;
    std::shared_ptr<platform::ui::Button> generateArtBtn;
    std::shared_ptr<CanvasPanelView> canvasPanelView;
    std::shared_ptr<StyleCV> styleCV;
    std::shared_ptr<SizeCV> sizeCV;

    int imgWidth = 512;
    int imgHeight = 512;
    std::optional<std::string> currentStyle;
    platform::graphics::ImagePtr canvasImage;
    ImageRequestModelPtr imageRequestModel;
    std::optional<std::string> setText;
    std::string promptLbl = "AI Art";
    std::shared_ptr<EditingAlert> alertView;
    std::shared_ptr<platform::ui::Button> cleanBtn;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapGesture;
    std::shared_ptr<SharePresenter> sharePresenter;
    std::shared_ptr<platform::net::Reachability> reachability;
    // A generated image is on the canvas (save and share are possible).
    bool hasResult() const { return m_hasResult; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Storyboard actions.
    void reGenerateBtnPressed() { generateArtwork(); }
    void crossBtnPressed();
    void exportBtnPressed() { saveImage(TNShareType::SaveOnly); }
    void shareBtnPressed() { saveImage(TNShareType::SaveAndShare); }
    void clearClickedWithSender() { clearPrompt(); }
    void dismissKeyboard();

    void generateArtwork();
    void requestArtwork();
    void sendArtworkRequest();
    // An answer as read off the main queue: its JSON object, when it is one, and the picture
    // of its first artifact, decoded only when no side passes what the request asked for.
    struct ArtworkReading {
        std::optional<platform::foundation::Dictionary> object;
        platform::graphics::ImagePtr image;
        std::string imageError;
    };
    static ArtworkReading readArtworkAnswer(const AIArtAPICaller::Answer& answer, int width, int height);
    void handleArtworkResponse(const AIArtAPICaller::Answer& answer, const ArtworkReading& reading);
    void showResult();
    void setupCanvas();
    void setupTextView();
    void addClearButton();
    void clearPrompt();
    void showError(const ResponseDetail& detail = {});
    void showEditingAlert(const std::string& title, const std::string& message, const std::string& detail);
    void saveImage(TNShareType type);
    void startReachability();
    void refreshPickers();

    // TextViewDelegate
    bool textViewShouldChangeTextInRange(platform::ui::TextView* tv, platform::ui::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidBeginEditing(platform::ui::TextView* tv) override;
    void textViewDidEndEditing(platform::ui::TextView* tv) override;
    void textViewDidChange(platform::ui::TextView* tv) override;
    // UpdateDataProtocol
    void updateData(DataDownloader& downloader) override;
    // StyleCVDelegate, SizeCVDelegate
    void didSelectStyle(const std::string& style) override;
    void didSelectSize(int width, int height) override;
    // ErrorAlertDelegate
    void dismissAlert() override;
    void tryAgain() override;
    void goHome() override {}

private:
    void updateGenerateButton();
    void updateSaveButtons();
    std::shared_ptr<AiArtVC> self();
    std::shared_ptr<platform::ui::Button> m_cross, m_export, m_share;
    platform::foundation::ObserverToken m_reachabilityToken;
    bool m_hasResult = false;
};

} // namespace tintora
