#pragma once
// The collage start screen. It embeds the media picker behind its own top bar (photos
// only, up to nine, numbered) and lays the live layout strip over it: as photos are picked
// they enter the collage document's media list and the strip lists every grid and shape
// layout for that many photos, previewed with them. Tapping a layout starts a new collage
// project with it (after the new-project interstitial when remote configuration asks for
// one) through the router set with `setRouter`.

#include "collage/COLDataController.h"
#include "collage/LayoutCollectionView.h"
#include "mediapicker/VRNMediaPickerController.h"
#include "routing/RouterProtocol.h"
#include "ui/ProjectTransitioningProtocol.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace tintora {

class COLPickerController : public platform::ui::ViewController,
                            public mediapicker::VRNMediaPickerControllerDelegate,
                            public mediapicker::CollagePickerDelegate,
                            public LayoutCollectionViewDelegate,
                            public ProjectTransitioningProtocol {
public:
    static constexpr long kPickerImageLimit = 9;
    static constexpr double kPickerImageSide = 1024;
    static constexpr double kTopBarHeight = 44;
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLPickerController";
    static constexpr const char* kIconImageName = "col_start_icon";
    std::string className() const override { return "COLPickerController"; }

    void setRouter(RouterProtocolPtr router) { m_router = std::move(router); }
    RouterProtocolPtr router() const { return m_router; }

    void btnBackPressed();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // The embedded picker (media type photos, nine at most, numbered, 1024-pixel images).
    void embedPicker();
    void updateViewsOnImageSelectionDeselection(bool willAnimate);
    void showAppIcon(bool show, bool animate);
    void showTransitionInterstitialNewProjectStarted(std::int64_t position);
    void startProjectForIndex(std::int64_t position);

    std::shared_ptr<COLDataController> dataController;
    std::shared_ptr<CollageLayoutTemplates> colLayTemp;
    std::shared_ptr<mediapicker::VRNMediaPickerController> pickerController;
    bool showingAlert = false;
    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<platform::ui::View> viewColContainer;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Button> btnBack;
    std::shared_ptr<LayoutCollectionViewWithAnimation> colLayouts;
    std::shared_ptr<platform::ui::ImageView> imgViewIcon;

    // VRNMediaPickerControllerDelegate
    void mediaPickerDidFinishPickingMediaWithInfo(mediapicker::VRNMediaPickerController*,
                                                  const std::vector<mediapicker::MediaPtr>&) override {}
    std::optional<bool> shouldHideCancelBtn() override { return true; }
    void showingLimitationAlert(bool showing) override;
    // CollagePickerDelegate: the media list joins this screen with the collage editor.
    void addImageWithDegradedImage(const platform::graphics::ImagePtr& image,
                                   const std::string& identifier) override;
    void updateImagWithFullResImage(const platform::graphics::ImagePtr& image,
                                    const std::string& identifier) override;
    void removeImageForIdentifier(const std::string& identifier) override;

    // LayoutCollectionViewDelegate
    void selectedLayoutIndex(std::int64_t position) override;

    // ProjectTransitioningProtocol: the zoom from the tapped layout into the editor.
    std::shared_ptr<TransitioningProperty> getToTransitionView() override;
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;

private:
    std::shared_ptr<LayoutCollectionViewCell> selectedListCell() const;
    double topBarInset() const;
    double stripHeight() const;
    RouterProtocolPtr m_router;
};

} // namespace tintora
