#pragma once
// The shared mask editor of the mask-based effect editors. It shows the photo with its mask
// as a red tint and offers an eraser (paints background, white) and a draw tool (paints
// subject, black), an automatic mask, brush size and finger offset sliders, a compare button
// that shows the untouched photo while held, Done and a cross.
//
// How an editor uses it: make the scene "MaskEditingVC" of the storyboard "MaskEditingVC",
// set `image` (the photo), `mask` (its current mask, subject dark), `previewImage` and
// `delegate`, and present it over full screen. Done calls
// `didFinishMaskEditing(maskTexture)` on the main thread with the edited mask (a BGRA8Unorm
// 1024 x 1024 texture whatever the photo's size, the canvas's own texture) and then closes;
// the cross closes without calling the delegate. The editor keeps no history: undo and redo
// are shown disabled.

#include "effects/editors/EraseCanvasView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "selectivecolor/MaskGenerator.h"
#include "ui/CustomSlider.h"

#include <memory>

namespace tintora {

class MaskEditingVCDelegate {
public:
    virtual ~MaskEditingVCDelegate() = default;
    virtual void didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) = 0;
};

class MaskEditingVC : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "MaskEditingVC";
    static constexpr const char* kSceneIdentifier = "MaskEditingVC";
    static constexpr const char* kProgressText = "Please wait\u2026";
    // Registers the scene with the storyboard registry.
    static void registerScene();

    std::string className() const override { return "MaskEditingVC"; }
    void didCreate() override;
    ~MaskEditingVC() override;

    std::shared_ptr<platform::ui::Button> crossBtnOutlet;
    std::shared_ptr<platform::ui::Label> sizePercent;
    std::shared_ptr<platform::ui::Label> offsetPercent;
    std::shared_ptr<CustomSlider> offsetSlider;
    std::shared_ptr<CustomSlider> sizeSlider;
    std::shared_ptr<platform::ui::Button> eraserBtnOutlet;
    std::shared_ptr<platform::ui::Button> restoreBtnOutlet;
    std::shared_ptr<platform::ui::Button> autoBtnOutlet;
    std::shared_ptr<platform::ui::Button> compareBtnOutlet;
    std::shared_ptr<EraseCanvasView> containerView;
    std::shared_ptr<platform::ui::Button> redoBtnOutlet;
    std::shared_ptr<platform::ui::Button> undoBtnOutlet;
    std::shared_ptr<platform::ui::Button> doneBtnOutlet;
    std::weak_ptr<MaskEditingVCDelegate> delegate;
    platform::graphics::ImagePtr previewImage;
    platform::graphics::ImagePtr image;
    platform::graphics::ImagePtr mask;
    std::shared_ptr<MaskGenerator> maskGenerator;
    bool isInitialized = false;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned preferredScreenEdgesDeferringSystemGestures() const override {
        return platform::ui::RectEdgeBottom | platform::ui::RectEdgeRight;
    }

    void handleTouchWithGesture(platform::ui::GestureRecognizer& recognizer);
    void drawBtnPressed();
    void eraserBtnPressed();
    void autoBtnPressed();
    void sizeSliderBtnPressed();
    void offsetSliderBtnPressed();
    void compareTouchDownButtonPressed();
    void compareTouchUpButtonPressed();
    void compareDragOutsideButtonPressed();
    void willResignActive();
    void doneBtnPressed();
    void crossBtnPressed();

    // The progress overlay of a running automatic mask (tests).
    std::shared_ptr<platform::ui::ProgressHUD> progressHUD() const { return m_hud; }

private:
    void layoutScene();
    void finishAutoMask(const platform::graphics::ImagePtr& newMask, bool failed,
                        const std::optional<MaskGeneratorError>& error);

    platform::ui::ViewPtr m_topBar;
    platform::ui::ViewPtr m_bottomPanel;
    std::vector<std::shared_ptr<platform::ui::Label>> m_toolTitles;
    std::shared_ptr<platform::ui::Label> m_sizeTitle;
    std::shared_ptr<platform::ui::Label> m_offsetTitle;
    std::shared_ptr<platform::ui::ProgressHUD> m_hud;
    platform::foundation::ObserverToken m_backgroundToken;
};

} // namespace tintora
