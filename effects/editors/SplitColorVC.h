#pragma once
// The split-colour editor: the photo with coloured copies of its subject around it, four tabs
// (spread, angle, colour, rays), one slider for the first three and the list of ray counts
// for the fourth. On opening the spread grows from 0 to 0.3 by itself while touches are off;
// touches come back when it gets there, when the opening's refresh manager stops, or after
// 3 s at most, whatever the canvas does. From here: the mask editor, another photo (a new
// automatic mask, face required), compare (held), save, share, and back after the discard
// question. Nothing is kept as a project.

#include "effects/core/RefreshManager.h"
#include "effects/core/SplitColorCanvasView.h"
#include "effects/core/SplitColorProjectModel.h"
#include "effects/editors/EffectEditorKit.h"
#include "effects/editors/MaskEditingVC.h"
#include "effects/editors/RaysCV.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBar.h"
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

class SplitColorVC : public platform::ui::ViewController,
                     public UISliderWithLabelDelegate,
                     public RaysSelectionDelegate,
                     public RefreshManagerDelegate,
                     public platform::ui::TabBarDelegate,
                     public MaskEditingVCDelegate,
                     public MediaPickerDelegate {
public:
    static constexpr const char* kStoryboardName = "SplitColor";
    static constexpr const char* kSceneIdentifier = "SplitColorVC";
    static constexpr const char* kProgressText = "Please wait\u2026";
    static constexpr double kOpeningDuration = 2.5;
    static constexpr double kOpeningSpread = 0.3;
    static constexpr double kOpeningSpeed = 0.6; // spread per second
    static constexpr double kTouchLockLimit = 3.0;
    static constexpr double kSliderFadeDuration = 0.3;
    std::string className() const override { return "SplitColorVC"; }
    ~SplitColorVC() override;
    void didCreate() override;

    std::shared_ptr<UISliderWithLabel> sliderWithLabel;
    std::shared_ptr<SplitColorCanvasView> canvasContainerView;
    std::shared_ptr<SplitColorProjectModel> projectModel;
    std::shared_ptr<MaskGenerator> maskGenerator;
    std::shared_ptr<RefreshManager> refreshManager;
    std::shared_ptr<SharePresenter> sharePresenter;
    std::shared_ptr<MediaPickerPresenter> mediaPickerPresenter;
    std::shared_ptr<platform::ui::TabBar> bottomTabBar;
    platform::ui::TabBarItemPtr spreadTabBarItem, angleTabBarItem, colorTabBarItem, raysTabBarItem;
    std::shared_ptr<RaysCV> raysCollectionView;
    CurrentMode currentMode = CurrentMode::spread;
    bool animateBottomViews = false;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void refreshControls(CurrentMode mode);
    void openMaskEditor();
    void saveImage(TNShareType type);
    void presentMediaPicker();
    void replacePhoto(const platform::graphics::ImagePtr& photo);
    void resetControls();

    // Storyboard actions.
    void editMaskBtnPressed() { openMaskEditor(); }
    void saveBtnPressed() { saveImage(TNShareType::SaveOnly); }
    void shareBtnPressed() { saveImage(TNShareType::SaveAndShare); }
    void changePhotoPressed() { presentMediaPicker(); }
    void beforeAction();
    void afterAction();
    void restoreEditedImage() { afterAction(); }
    void willResignActive() { afterAction(); }
    void willAssignActive() { afterAction(); }
    void backPressed();

    void tabBarDidSelectItem(platform::ui::TabBar& tabBar, const platform::ui::TabBarItemPtr& item) override;
    void sliderWithLabelValueChanged(float value) override;
    void didSelectRays(int count) override;
    void refreshManagerDidFire(double framesPerSecond) override;
    void refreshManagerDidStop() override;
    void didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) override;
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;

    std::shared_ptr<platform::ui::ProgressHUD> progressHUD() const { return m_hud; }

private:
    // Touches off until the opening ends, with the 3-second limit.
    void lockForOpening();
    void unlockTouches();
    void applySpread(float value);
    CurrentMode modeOf(const platform::ui::TabBarItemPtr& item) const;
    EffectEditorKit::TopBar m_topBar;
    std::shared_ptr<platform::ui::Button> m_picker, m_mask, m_compare;
    std::shared_ptr<platform::ui::ProgressHUD> m_hud;
    std::shared_ptr<platform::foundation::Timer> m_unlockTimer;
    bool m_openingPending = true;
    platform::foundation::ObserverToken m_backgroundToken, m_activeToken;
};

} // namespace tintora
