#pragma once
// The background-blur editor: the photo with everything but the subject blurred, one slider
// for the strength (0..1, 0.25 at start; sigma = strength x 100), the mask editor, another
// photo (with a new automatic mask), compare (held), save, share, and back after the discard
// question. Renders once per change; nothing is kept as a project.

#include "effects/core/BackgroundBlurCanvasContainerView.h"
#include "effects/core/BackgroundBlurProjectModel.h"
#include "effects/editors/EffectEditorKit.h"
#include "effects/editors/MaskEditingVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/SharePresenter.h"
#include "routing/MediaPickerDelegate.h"
#include "routing/MediaPickerPresenter.h"
#include "selectivecolor/MaskGenerator.h"
#include "ui/UISliderWithLabel.h"

#include <memory>

namespace platform::gpu {
class Texture;
}

namespace tintora {

class BackgroundBlurEditingVC : public platform::ui::ViewController,
                                public UISliderWithLabelDelegate,
                                public MaskEditingVCDelegate,
                                public MediaPickerDelegate {
public:
    static constexpr const char* kStoryboardName = "BackgroundBlur";
    static constexpr const char* kSceneIdentifier = "BackgroundBlurEditingViewController";
    static constexpr const char* kProgressText = "Please wait\u2026";
    std::string className() const override { return "BackgroundBlurEditingVC"; }
    ~BackgroundBlurEditingVC() override;
    void didCreate() override;

    std::shared_ptr<BackgroundBlurCanvasContainerView> canvasView;
    std::shared_ptr<UISliderWithLabel> sliderWithLabel;
    std::shared_ptr<BackgroundBlurProjectModel> projectModel;
    std::shared_ptr<MaskGenerator> maskGenerator;
    std::shared_ptr<SharePresenter> sharePresenter;
    std::shared_ptr<MediaPickerPresenter> mediaPickerPresenter;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Storyboard actions.
    void maskEditBtnPressed();
    void saveBtnPressed() { saveImage(TNShareType::SaveOnly); }
    void sharePressed() { saveImage(TNShareType::SaveAndShare); }
    void backBtnPressed();
    void imageRepickPressed();
    void beforePressed();
    void afterPressed();
    void willResignActive() { afterPressed(); }
    void willAssignActive() { afterPressed(); }

    void saveImage(TNShareType type);
    void sliderWithLabelValueChanged(float value) override;
    void didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) override;
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;

    // The overlay shown while a re-picked photo's mask is made (nullptr otherwise).
    std::shared_ptr<platform::ui::ProgressHUD> progressHUD() const { return m_hud; }

private:
    void replacePhoto(const platform::graphics::ImagePtr& photo, const platform::graphics::ImagePtr& mask);
    EffectEditorKit::TopBar m_topBar;
    std::shared_ptr<platform::ui::Button> m_picker, m_mask, m_compare;
    std::shared_ptr<platform::ui::ProgressHUD> m_hud;
    platform::foundation::ObserverToken m_backgroundToken, m_activeToken;
};

} // namespace tintora
