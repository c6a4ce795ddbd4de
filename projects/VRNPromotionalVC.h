#pragma once
// The post-save sheet over a project editor: pops in, saves the project's image to the photo
// library at once (save only), shows progress and the result, then offers sharing (share
// sheet, the photo-sharing app, Twitter), a second save and the way home. It is the share
// manager's delegate while it is up.
//
// Every outlet carries its name as accessibility identifier; the buttons are tapped by name.

#include "projects/TintoraShareManagerDelegate.h"

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ScrollView;
class VisualEffectView;
} // namespace platform::ui

namespace tintora {

class VRNSelProjMoreApps;

class VRNPromotionalVC : public platform::ui::ViewController, public TintoraShareManagerDelegate {
public:
    static constexpr const char* kSavingText = "Saving to Library...";
    static constexpr const char* kSavedText = "Saved to Library";
    static constexpr const char* kFailedText = "  Failed to Save!";
    static constexpr const char* kDoneImage = "sp_share_save_done";
    static constexpr const char* kFailedImage = "sp_share_save_failed";
    static constexpr double kPopInDuration = 0.5;
    static constexpr double kResultDelay = 0.5;
    static constexpr double kShareFollowUpDelay = 0.2;
    static constexpr double kCardCornerRadius = 10;
    // The pop-in blocks the whole app's touches; this bounds the block should its
    // completion never come.
    static constexpr double kInteractionBlockLimit = 3.0;

    // `nibName` is "VRNPromotionalVC" or "VRNPromotionalVC-iPad".
    explicit VRNPromotionalVC(std::string nibName = "VRNPromotionalVC");
    ~VRNPromotionalVC() override;
    static std::shared_ptr<VRNPromotionalVC> create(const std::string& nibName = "VRNPromotionalVC");
    std::string className() const override { return "VRNPromotionalVC"; }
    const std::string& nibName() const { return m_nibName; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- outlets
    std::shared_ptr<platform::ui::View> viewAction;
    std::shared_ptr<platform::ui::View> viewMoreAppsContainer;
    std::shared_ptr<VRNSelProjMoreApps> moreApps;
    std::shared_ptr<platform::ui::ScrollView> scViewContents;
    std::shared_ptr<platform::ui::Button> btnBackgoround;
    std::shared_ptr<platform::ui::Button> btnHome;
    std::shared_ptr<platform::ui::Button> btnInstagram;
    std::shared_ptr<platform::ui::Button> btnFb;
    std::shared_ptr<platform::ui::Button> btnTwitter;
    std::shared_ptr<platform::ui::ActivityIndicatorView> saveProgressActivity;
    std::shared_ptr<platform::ui::Label> lblSaveStatus;
    std::shared_ptr<platform::ui::ImageView> imgSaveSuccess;
    std::shared_ptr<platform::ui::VisualEffectView> viewBlurBackground;
    std::shared_ptr<platform::ui::Button> btnSPSave;

    // ---- set by the router
    platform::ui::ViewControllerPtr vcParent;
    bool boolEnableViewPresenting = false;
    // On: the sheet shows the maker's apps under the card when there are any.
    bool boolShouldLoadPromoApps = true;
    static constexpr double kPromoAppsSlideDelay = 1.0;
    static constexpr double kPromoAppsSlideDuration = 0.5;

    // ---- operations
    void presentSelectedProject(bool open, std::function<void()> completion = {});
    void startAutoSave();
    void btnSavePressed();
    void btnSharePressed(const std::shared_ptr<platform::ui::Button>& sender);
    void btnHomePressed();
    void homePressedAction();
    void btnTouchDown(platform::ui::View& sender);
    void btnTouchUpOutSide(platform::ui::View& sender);
    void activeShareOptions(bool active);
    void checkShareOption();
    void adjustViews();
    void adjustViewsForPromoApps();
    void presentPromotionalMoreApps();

    // ---- share manager delegate
    void activeSavingProgressViews(bool active, bool success) override;
    void doPostSavingTasksAsSuccessfull(bool success) override;

private:
    platform::graphics::Rect shareButtonFrameInView() const;
    void wireButton(const std::shared_ptr<platform::ui::Button>& button,
                    std::function<void(VRNPromotionalVC&)> action);
    void endInteractionBlock();

    std::string m_nibName;
    bool boolEnableCheckShareOption = false;
    bool boolViewAdjusted = false;
    bool m_blockingInteraction = false;
};

} // namespace tintora
