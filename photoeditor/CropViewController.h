#pragma once
// The crop, rotate and aspect-ratio step between picking a photo and the editor. It shows
// the photo in the crop tool and hands the next router either the cropped image (Done,
// after the new-project interstitial placement) or the photo as picked (Skip), as
// {"media": image}. The tool is built on the first appearance only; later appearances
// lay it out again and keep the crop.

#include "photoeditor/DZImageResizer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "routing/RouterProtocol.h"
#include "ui/VRNTopBar.h"

#include <memory>

namespace tintora {

class CropViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "DZMain";
    static constexpr const char* kSceneIdentifier = "CropViewController";
    static constexpr const char* kSceneIdentifierPad = "CropViewControlleriPad";
    // The interstitial placement of a new project, and its slot among the preloaded units.
    static constexpr long kNewProjectPlacement = 2;
    static constexpr std::size_t kNewProjectInterstitialSlot = 3;
    static constexpr double kTopBarHeight = 44;
    static constexpr double kNotchBottomInset = 34;
    ~CropViewController() override;
    std::string className() const override { return "CropViewController"; }

    void setMedia(const platform::graphics::ImagePtr& image) { m_media = image; }
    platform::graphics::ImagePtr media() const { return m_media; }
    // The next step is held weakly: the router chain lives as long as its creator holds it.
    void setRouter(const RouterProtocolPtr& router) { m_router = router; }
    RouterProtocolPtr router() const { return m_router.lock(); }
    // The router that answers this screen's transition questions (not owned).
    std::weak_ptr<void> transitioningDelegate;

    std::shared_ptr<DZImageResizer> imgEditingView;
    platform::ui::ViewPtr viewImgEditorContainer;
    std::shared_ptr<VRNTopBar> topBar;

    void btnSkipPressed();
    void btnDonePressed();
    void btnBackPressed();
    void showTransitionInterstitialNewProjectStarted();
    void cropDoneAction();
    void presentNextControllerWithImage(const platform::graphics::ImagePtr& image);
    void applyResizedSafeArea();
    // The unit of the new-project interstitial.
    static std::string newProjectInterstitialUnit();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

private:
    std::shared_ptr<platform::ui::Button> makeButton(const std::string& title, const std::string& action,
                                                     void (CropViewController::*handler)());
    void layoutTopBar();

    platform::graphics::ImagePtr m_media;
    std::weak_ptr<RouterProtocol> m_router;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_doneButton;
    bool m_waitingForInterstitial = false;
};

} // namespace tintora
