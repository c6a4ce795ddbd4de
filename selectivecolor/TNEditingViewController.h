#pragma once
// The selective-colour editor screen: the active project's photo on the painting canvas,
// starting grey (or from the project's earlier edit, or from the automatic subject mask),
// with the mode buttons, the brush panel, undo and redo, compare, fit, the recolour panel,
// save and back. The class is split by aspect: the scene built in code (+Scene.cpp), the
// tools (+Tools.cpp: modes, brush panel, undo, compare, fit, recolour), saving (+Saving.cpp)
// and the touch layer (+Touch.cpp: strokes, pinch and pan zoom, the brush circle and the
// loupe); set-up, appearance and transitions stay in TNEditingViewController.cpp.
//
// Main thread only.

#include "engagement/BannerAdManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "projects/services/ProjectBackgroundSaveDelegate.h"
#include "routing/EditorLaunch.h"
#include "routing/RouterProtocol.h"
#include "selectivecolor/TNCanvasViewGL.h"
#include "selectivecolor/TNLoupe.h"
#include "selectivecolor/TNRecolorPanel.h"
#include "ui/ProjectTransitioningProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tintora {

class TNEditingViewController : public platform::ui::ViewController,
                                public ProjectTransitioningProtocol,
                                public TNRecolorPanelDelegate,
                                public ProjectBackgroundSaveDelegate,
                                public BannerAdManagerDelegate,
                                public platform::ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kStoryboardName = "TNMain";
    static constexpr const char* kSceneIdentifier = "TNEditingViewController";
    static constexpr const char* kSceneIdentifierPad = "TNEditingViewControlleriPad";
    static constexpr const char* kScreenTitle = "Tintora Edit Screen";

    // The screen's drawing mode: which mode button is selected.
    enum class DrawingMode { Color = 3, Gray = 4, Recolor = 5 };
    // The canvas's drawing mode, the value its blend pass reads (TNCanvasViewGL::setDrawingMode).
    enum class CanvasMode : std::int32_t { Gray = 0, Color = 1, Recolor = 2 };

    TNEditingViewController();
    ~TNEditingViewController() override;
    std::string className() const override { return "TNEditingViewController"; }

    // The automatic subject mask to import when the view loads; none when a project is reopened.
    void setSegmentationMask(const platform::graphics::ImagePtr& mask) { segmentationMask = mask; }
    // The project to edit, handed by the router that opens the editor (before its view loads).
    void setLaunch(EditorLaunch launch) { m_launch = std::move(launch); }
    const EditorLaunch& launch() const { return m_launch; }
    platform::graphics::ImagePtr segmentationMask;
    // The photo's upright copy in its stored (JPEG) form, as the view's set-up makes it from
    // the project's original image; any thread, so a router can make it while the mask is made.
    static platform::graphics::ImagePtr uprightStoredForm(const platform::graphics::ImagePtr& image);
    // That form of `source`, made beforehand: used when the project's original image is `source`.
    void setPreparedStoredForm(platform::graphics::ImagePtr source, platform::graphics::ImagePtr stored) {
        m_storedFormSource = std::move(source);
        m_storedForm = std::move(stored);
    }

    // ---- images
    platform::graphics::ImagePtr colorImage;
    platform::graphics::ImagePtr originalColorImage;
    platform::graphics::ImagePtr restoreImage;

    // ---- views made in code
    platform::ui::ViewPtr subView;
    std::shared_ptr<TNCanvasViewGL> canvasView;
    std::shared_ptr<platform::ui::ImageView> compareImageView;
    platform::ui::ViewPtr subViewForBrushLabelMove;
    platform::ui::ViewPtr brushLabel;
    platform::ui::ViewPtr brushLabelBorder;
    TNLoupe loupe;
    std::shared_ptr<platform::ui::ImageView> imageViewForbrushSet;
    std::shared_ptr<TNRecolorPanel> recolorPanel;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panges;
    std::shared_ptr<platform::ui::PinchGestureRecognizer> pinchges;

    // ---- the scene's views (built in code by `loadView`)
    platform::ui::ViewPtr TopView;
    platform::ui::ViewPtr visualEffectTopView;
    platform::ui::ViewPtr BottomView;
    platform::ui::ViewPtr visualEffectBottomView;
    std::shared_ptr<platform::ui::Button> colorButton;
    std::shared_ptr<platform::ui::Button> grayButton;
    std::shared_ptr<platform::ui::Button> reColorButton;
    std::shared_ptr<platform::ui::Button> panButton;
    platform::ui::ViewPtr subViewForBrushButton;
    std::shared_ptr<platform::ui::Slider> BrushSlider;
    std::shared_ptr<platform::ui::Button> brush20;
    std::shared_ptr<platform::ui::Button> brush40;
    std::shared_ptr<platform::ui::Button> brush60;
    std::shared_ptr<platform::ui::Button> brush80;
    platform::ui::ViewPtr effectViewBrushSizeAdjust;
    std::shared_ptr<platform::ui::Button> undoButton;
    std::shared_ptr<platform::ui::Button> redoButton;
    std::shared_ptr<platform::ui::Button> btnCompare;
    platform::ui::ViewPtr recolorPanelContainerParent;
    platform::ui::ViewPtr recolorPanelContainer;
    std::shared_ptr<platform::ui::Button> btnBrush;
    std::shared_ptr<platform::ui::Button> btnFit;
    std::shared_ptr<platform::ui::Button> btnSave;
    std::shared_ptr<platform::ui::Button> btnBack;

    // ---- editing state
    DrawingMode drawingMode = DrawingMode::Color;
    CanvasMode drawingModeGL = CanvasMode::Color;
    bool isPanning = false;
    double brush = 55;
    double alpha = 0.9;
    platform::graphics::Color reColorColor{0.882812, 0, 1, 1};
    std::uint64_t recolorAlgoGL = 0;
    double flCanvasViewScaleToFit = 1;
    double flMinZoomScale = 1;
    bool isBrushSizeUpdated = true;
    bool isActiveViewController = false;
    bool isUIAdjustmentDone = false;

    // ---- touch state
    bool shouldIgnoreConcurrentTouchEvents = false;
    bool isTouchEnded = true;
    platform::graphics::Point lastTouch;
    platform::graphics::Point lastPoint;
    double ImageViewScale = 1;
    double brushSize = 0;
    double dateTouchStart = 0;
    double dateTouchEnd = 0;
    std::int64_t touchMoveCounter = 0;

    // ---- where the rendered image goes (the app's routers unless a test replaces them)
    std::function<RouterProtocolPtr()> makeSaveRouter;
    std::function<RouterProtocolPtr()> makeBackRouter;

    // ---- life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    platform::ui::StatusBarStyle preferredStatusBarStyle() const override {
        return platform::ui::StatusBarStyle::LightContent;
    }

    // ---- set-up
    void initCanvasAndCompareImageView();
    void initializeAndFixSubviewPositions();
    void adjustBottomToolsPosition();
    static platform::graphics::ImagePtr scaleAndRotateImage(const platform::graphics::ImagePtr& image);
    // The photo fitted inside the free area, never enlarged: the scale of the fit.
    static double fitScaleForImageSize(platform::graphics::Size imageSize, platform::graphics::Size rootSize,
                                       double topBarHeight, double bottomBarHeight);

    // ---- actions
    void colorAction(platform::ui::Control* sender);
    void grayAction(platform::ui::Control* sender);
    void reColor(platform::ui::Control* sender);
    void panAndZoomAction(platform::ui::Control* sender);
    void brushAction(platform::ui::Control* sender);
    void brushChange(platform::ui::Control* sender);
    void brushsliderEnd(platform::ui::Control* sender);
    void opacityChange(platform::ui::Control* sender);
    void btnUndoPressed(platform::ui::Control* sender);
    void btnRedoPressed(platform::ui::Control* sender);
    void btnCompareTouchDown(platform::ui::Control* sender);
    void btnCompareTouchUp(platform::ui::Control* sender);
    void btnFitPressed(platform::ui::Control* sender);
    void btnSavePressed(platform::ui::Control* sender);
    void btnBackPressed(platform::ui::Control* sender);
    void backPressedAction();

    void changeSelection(const std::shared_ptr<platform::ui::Button>& button);
    void showOrHideColorPanel(bool hide);
    void hideSubViewForbrushSet();
    void addBrushBorder(int index);
    void checkUndoRedoButtonState();
    void presentOriginalWithFadeoutAnimation();
    void updateProjectPropertiesWithEditedImage(const platform::graphics::ImagePtr& image,
                                                const RouterProtocolPtr& router);

    // ---- ProjectBackgroundSaveDelegate
    void beforeBackgroundSave() override;

    // ---- the editor's banner (TNEditingViewController+Ads.cpp)
    std::shared_ptr<BannerAdManager> admanager;
    void loadBannerView();
    void
    bannerAdLoaded(const std::shared_ptr<platform::ui::View>& bannerView,
                   const std::shared_ptr<platform::ui::ViewController>& presentedViewController) override;

    // ---- ProjectTransitioningProtocol
    std::shared_ptr<TransitioningProperty> getToTransitionView() override;
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;

    // ---- TNRecolorPanelDelegate
    std::optional<platform::graphics::Size> colorPickerSize() override;
    void presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool animated,
                            std::function<void()> completion) override;
    void colorSelectedFromRecolorPanel(const platform::graphics::Color& color) override;
    void recolorAlgorithmChangedTo(long index) override;

    // ---- touch layer (TNEditingViewController+Touch.cpp)
    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesCancelled(const std::set<platform::ui::Touch*>& touches,
                          const platform::ui::Event* event) override;
    void setGesture(const platform::ui::ViewPtr& view);
    void scalePiece(platform::ui::PinchGestureRecognizer& g);
    void detectPan(platform::ui::PanGestureRecognizer& g);
    void adjustAnchorPointForGestureRecognizer(platform::ui::GestureRecognizer& g);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer* g, platform::ui::GestureRecognizer* other) override;
    void setUserInterActionNo();
    void createBrushLabel();
    void initializeMagnifyingView();
    void addMagnifyingGlassAtPoint(platform::graphics::Point p);
    void magnifyingGlassPositionChanged(platform::graphics::Point p);
    void removeMagnifyingGlass();
    // The canvas's on-screen scale (its layer's "transform.scale").
    double canvasLayerScale() const;

private:
    EditorLaunch m_launch;
    platform::graphics::ImagePtr m_storedFormSource;
    platform::graphics::ImagePtr m_storedForm;
    std::shared_ptr<TNEditingViewController> self();
    void buildScene();
    bool isPad() const;
    bool m_panelHidden = true;
    // How far the photo is lifted so that the recolour panel does not cover it.
    platform::graphics::Rect canvasHolderFrame(double lift);
    double canvasLiftAbovePanel();
};

} // namespace tintora
