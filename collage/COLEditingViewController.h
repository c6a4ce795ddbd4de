#pragma once
// The collage editor. It shows the collage canvas the document controller drives, a strip
// of layouts for the photo count, the border panel and a bottom bar (Layout, Border,
// Replace, Rotate, Mirror, Flip). Replace opens the embedded media picker in replace mode;
// Rotate, Mirror and Flip change the selected photo's orientation flag. The collage's state
// lives in the document; the panels change it there and the canvas controller shows it. The collage is
// stored into the active collage project on Save, on Back and when the app goes to the
// background (COLEditingViewController+Saving.cpp); replacing photos lives in
// COLEditingViewController+Replace.cpp.

#include "collage/COLCanvasController.h"
#include "collage/COLDataController.h"
#include "collage/COLEditingViewControllerInterface.h"
#include "collage/COLViewBorder.h"
#include "collage/CollageSaveRenderer.h"
#include "collage/LayoutCollectionView.h"
#include "collage/LayoutManager.h"
#include "collage/VRNImageRotator.h"
#include "engagement/BannerAdManager.h"
#include "engagement/BannerAdManagerDelegate.h"
#include "mediapicker/VRNMediaPickerController.h"
#include "projects/services/ProjectBackgroundSaveDelegate.h"
#include "routing/EditorLaunch.h"
#include "routing/RouterProtocol.h"
#include "ui/ProjectTransitioningProtocol.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tintora {

class CollageProject;

class COLEditingViewController : public platform::ui::ViewController,
                                 public COLEditingViewControllerInterface,
                                 public LayoutCollectionViewDelegate,
                                 public mediapicker::CollagePickerDelegate,
                                 public mediapicker::VRNMediaPickerControllerDelegate,
                                 public COLViewBorderDelegate,
                                 public ProjectBackgroundSaveDelegate,
                                 public ProjectTransitioningProtocol,
                                 public BannerAdManagerDelegate,
                                 public LayoutManagerDelegate {
public:
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLEditingViewController";
    static constexpr const char* kSceneIdentifierPad = "COLEditingViewController_ipad";
    static constexpr double kTopBarHeight = 44;
    static constexpr double kMenuHeight = 160;
    static constexpr double kBottomBarHeight = 56;
    static constexpr double kStripCellWidth = 82;

    COLEditingViewController();
    ~COLEditingViewController() override;
    std::string className() const override { return "COLEditingViewController"; }
    bool prefersStatusBarHidden() const override { return true; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- scene views
    // The canvas container (centred, shrunk in replace mode, rendered on save) and the
    // canvas view inside it that the document fills.
    platform::ui::ViewPtr viewContainerShadow, viewMainLayoutContainer;
    platform::ui::ViewPtr viewMenuContainer, viewMenu, viewMenuBottomBar, viewTopBar, viewMainBackground;
    std::shared_ptr<LayoutCollectionView> layoutCollection;
    std::shared_ptr<COLViewBorder> viewBorder;
    std::shared_ptr<platform::ui::ScrollView> scrollViewBottomBar;
    std::shared_ptr<platform::ui::Button> btnFlip, btnLayout, btnBorder, btnReplace, btnRotate, btnMirror;
    std::shared_ptr<platform::ui::Button> btnBack, btnSave;
    std::shared_ptr<BannerAdManager> admanager;

    // The resumed project (nil for a new collage).
    std::shared_ptr<CollageProject> collageProject() const { return m_collageProject.lock(); }
    void setCollageProject(const std::shared_ptr<CollageProject>& p) { m_collageProject = p; }
    // The project to edit, handed by the router that opens the editor.
    void setLaunch(EditorLaunch launch) { m_launch = std::move(launch); }
    const EditorLaunch& launch() const { return m_launch; }
    // The resumed collage came back with photos the library no longer has (shown as
    // placeholders): until the user saves, leaving writes nothing over the stored collage.
    void setResumedWithMissingMedia(bool missing) { m_keepStoredUntilSave = missing; }

    // Routers the screen hands the image to (replaceable in tests).
    std::function<RouterProtocolPtr()> makeSaveRouter;
    std::function<RouterProtocolPtr()> makeBackRouter;

    // ---- actions
    void btnBackPressed();
    void btnSavePressed();
    void btnLayoutPressed();
    void btnBorderPressed();
    void btnReplacePressed();
    void btnRotatePressed();
    void btnMirrorPressed();
    void btnFlipPressed();

    // The canvases inside `viewMainLayoutContainer`, showing the document.
    std::shared_ptr<COLCanvasController> canvasController() const { return m_canvasController; }

    // ---- COLEditingViewControllerInterface
    void resizeAbleGridViewIsSelected(bool selected) override;
    void cellSelectionChanged(platform::ui::View* cell) override;
    void cellSelectionChangedSelectedDeSelected(platform::ui::View* selected,
                                                platform::ui::View* deselected) override;
    void cellSwapCompletedSrcDest(platform::ui::View*, platform::ui::View*) override {}
    platform::ui::ViewPtr viewMainLayoutContainerShadow() override { return viewContainerShadow; }

    // ---- strip and border panel
    void selectedLayoutIndex(std::int64_t position) override;
    void slilderBorderChanged(double value) override;
    void sliderPaddingChanged(double value) override;
    void sliderCornerRadiusChanged(double value) override;
    void sliderAllValueChanged(const COLViewBorderValuePtr& values) override;
    void colorChanged(const platform::graphics::Color& color, std::int64_t colorIndex) override;
    std::int64_t getBorderViewModeForCurrentLayout() const;
    void selectedTemplateShapeNo(std::int64_t number);
    void selectedTemplateLayoutNo(std::int64_t number);
    void enableSingleImageModifyingOptions(bool enable);

    // ---- replace picker (COLEditingViewController+Replace.cpp)
    void embedReplacePicker();
    void showReplacePicker(bool show);
    bool isReplaceModeOn() const { return m_replaceMode; }
    void addImageWithDegradedImage(const platform::graphics::ImagePtr& image,
                                   const std::string& identifier) override;
    void updateImagWithFullResImage(const platform::graphics::ImagePtr& image,
                                    const std::string& identifier) override;
    void removeImageForIdentifier(const std::string& identifier) override;
    void dismissMediaPicker(mediapicker::VRNMediaPickerController* picker) override;
    std::optional<bool> shouldHideCancelBtn() override { return false; }
    void mediaPickerDidFinishPickingMediaWithInfo(mediapicker::VRNMediaPickerController*,
                                                  const std::vector<mediapicker::MediaPtr>&) override {}
    std::shared_ptr<mediapicker::VRNMediaPickerController> pickerController;

    // ---- saving (COLEditingViewController+Saving.cpp)
    // The collage at its output size (longer side 2048 pixels, scale 1), without the
    // selection: composed straight from the photos when the canvas shows only its cells'
    // photos, else drawn by the canvas views.
    platform::graphics::ImagePtr getImageForSave();
    // The two ways of drawing it: the first is nullptr when something else shows on the
    // canvas (a cell being moved, a selection, a see-through or turned view) or it has no
    // size.
    platform::graphics::ImagePtr renderCanvasDirectly() const;
    platform::graphics::ImagePtr renderCanvasFromViews();
    void saveActiveCollageProjectDTO();
    void save(bool isBack);
    void backPressedAction();
    void beforeBackgroundSave() override;
    void restoreResumedCollage();
    std::shared_ptr<TransitioningProperty> getToTransitionView() override;
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;
    platform::graphics::ImagePtr transitionThumb;
    platform::ui::Rect transitionFrameRect;

    // A downloaded layout pack arrived: rebuild the current layout and reload the strip.
    void updateAfterLayoutDownload() override;

    // ---- banner
    void bannerAdLoaded(const std::shared_ptr<platform::ui::View>& banner,
                        const std::shared_ptr<platform::ui::ViewController>& presenting) override;

private:
    EditorLaunch m_launch;
    std::shared_ptr<COLEditingViewController> selfPtr();
    void buildScene();
    void initLayoutView();
    // Applies the document's layout kind and number and highlights it in the strip.
    void applySelectedLayout();
    void
    applyOrientation(platform::graphics::ImagePtr (VRNImageRotator::*op)(const platform::graphics::ImagePtr&)
                         const);
    void scrollToMiddle(const std::shared_ptr<platform::ui::Button>& button);
    void loadBanner();
    std::shared_ptr<CollageProject> activeCollageProject() const;
    CollageSaveRenderer saveRenderer() const;

    std::shared_ptr<COLDataController> m_dataController;
    std::shared_ptr<COLCanvasController> m_canvasController;
    std::shared_ptr<CollageLayoutTemplates> m_colLayTemp;
    VRNImageRotator m_rotator;
    platform::ui::Point m_centerOfLayoutContainer;
    platform::ui::ViewPtr m_viewCollageParent;
    bool m_isBorderPaddingAdjusted = false;
    bool m_replaceMode = false;
    bool m_leaving = false;
    // The media list was emptied after the collage was handed on (Save, Back).
    bool m_mediaReleased = false;
    // See setResumedWithMissingMedia.
    bool m_keepStoredUntilSave = false;
    std::weak_ptr<CollageProject> m_collageProject;
};

} // namespace tintora
