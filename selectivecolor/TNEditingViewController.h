#pragma once
// The selective-colour editor screen: the active project's photo on the painting canvas,
// starting grey (or from the project's earlier edit, or from the automatic subject mask),
// with the mode buttons, the brush panel, undo and redo, compare, fit, the recolour panel,
// save and back. The screen keeps set-up, appearance, transitions, the modes, undo, compare
// and fit; its collaborators each do one job: TNEditingScene builds the views, TNToolPanels
// runs the brush and recolour panels, TNTouchLayer paints strokes and zooms, TNEditingSaving
// stores the edit and TNEditorBanner places the banner.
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
#include "selectivecolor/TNEditingOutlets.h"
#include "selectivecolor/TNEditingSaving.h"
#include "selectivecolor/TNEditingState.h"
#include "selectivecolor/TNLoupe.h"
#include "selectivecolor/TNRecolorPanel.h"
#include "selectivecolor/TNToolPanels.h"
#include "selectivecolor/TNTouchLayer.h"
#include "ui/ProjectTransitioningProtocol.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tintora {

class TNEditingViewController : public platform::ui::ViewController,
                                public TNEditingOutlets,
                                public TNEditingState,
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
    // The canvas of a new project's editor made before the editor (main thread): `photo`'s
    // stored form drawn in and the automatic `mask` made its start state and undo base, as
    // the view's set-up does. Nothing when the canvas gets no GL context.
    static std::shared_ptr<TNCanvasViewGL> prepareCanvas(const platform::graphics::ImagePtr& photo,
                                                         const platform::graphics::ImagePtr& storedForm,
                                                         const platform::graphics::ImagePtr& mask);
    // The same canvas made in four slices, so the run loop answers taps meanwhile: the view
    // (main thread, no GL work); its context, programs and stores, the photo drawn in and the
    // loupe's context made (on a background thread, the canvas's context current there); the
    // mask drawn in and the picture of the result read back (the same); the picture shown
    // (main thread). Begun before the mask is in, the build makes what needs no mask and waits
    // for it. Each slice leaves the GL context that was current on its thread as it found it.
    class CanvasBuild : public std::enable_shared_from_this<CanvasBuild> {
    public:
        static constexpr int kSlices = 4;
        // `mask` may be nothing: `setMask` gives it later.
        CanvasBuild(platform::graphics::ImagePtr photo, platform::graphics::ImagePtr storedForm,
                    platform::graphics::ImagePtr mask);
        bool done() const { return m_next >= kSlices; }
        // A background slice is under way: `step` does nothing until it has ended.
        bool busy() const { return m_busy; }
        bool hasMask() const { return m_mask != nullptr; }
        // What needs no mask is made and the next slice waits for it.
        bool waitingForMask() const;
        // The mask of a build begun without one; nothing once it has one.
        void setMask(platform::graphics::ImagePtr mask) {
            if (!m_mask) m_mask = std::move(mask);
        }
        // Makes the next slice (main thread), or starts it in the background; nothing once
        // done, while busy, or while waiting for the mask.
        void step();
        // Makes what is left on this thread, waiting for a background slice under way; the
        // canvas, or nothing when it got no GL context or has no mask.
        std::shared_ptr<TNCanvasViewGL> finish();
        // Makes what is left without holding the main thread up (the drawing in the
        // background), then calls `then` on the main thread; without a mask, calls it once
        // what needs none is made.
        void finishThen(std::function<void()> then);
        // Told of every slice made, on the main thread, with its index and the canvas it is of
        // (tests).
        static inline std::function<void(int slice, const std::shared_ptr<TNCanvasViewGL>& canvas)> onSlice;
        // Called on the background thread before each background slice, and with its index
        // once the main thread has been told that it ended (tests).
        static inline std::function<void()> onDrawingInBackground;
        static inline std::function<void(int slice)> onDrawnInBackground;

    private:
        static constexpr int kSetUpSlice = 1, kMaskSlice = 2;
        // A background slice's work; on whichever thread calls it.
        void drawSlice(int slice);
        void setUp();
        void drawMask();
        // On the main thread: the background slice `slice` ended.
        void drawnInBackground(int slice);
        void sliceMade(int slice);
        platform::graphics::ImagePtr m_photo, m_storedForm, m_mask;
        std::shared_ptr<TNCanvasViewGL> m_canvas;
        platform::graphics::ImagePtr m_picture; // the canvas as it shows once drawn in
        int m_next = 0;
        bool m_busy = false;
        std::function<void()> m_then;
        // Set by a background slice as it ends; finish() waits for it.
        std::mutex m_drawnMutex;
        std::condition_variable m_drawnChanged;
        bool m_drawn = false;
    };
    // Nothing when the photo or its stored form is missing; the mask may come later.
    static std::shared_ptr<CanvasBuild> beginCanvas(const platform::graphics::ImagePtr& photo,
                                                    const platform::graphics::ImagePtr& storedForm,
                                                    const platform::graphics::ImagePtr& mask);
    // Such a canvas, made from the prepared stored form and `mask`: the editor opens on it when
    // its project's photo, stored form and mask are those, and it has no restore image.
    void setPreparedCanvas(std::shared_ptr<TNCanvasViewGL> canvas, platform::graphics::ImagePtr storedForm,
                           platform::graphics::ImagePtr mask) {
        m_preparedCanvas = std::move(canvas);
        m_preparedCanvasForm = std::move(storedForm);
        m_preparedCanvasMask = std::move(mask);
    }

    // ---- images
    platform::graphics::ImagePtr colorImage;
    platform::graphics::ImagePtr originalColorImage;
    platform::graphics::ImagePtr restoreImage;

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

    // ---- the editor's banner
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

    // ---- touch layer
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
    std::shared_ptr<TNCanvasViewGL> m_preparedCanvas;
    platform::graphics::ImagePtr m_preparedCanvasForm;
    platform::graphics::ImagePtr m_preparedCanvasMask;
    // The banner placed above the bottom bar; placed again when the bars move.
    std::weak_ptr<platform::ui::View> m_banner;
    std::shared_ptr<TNEditingViewController> self();
    void buildScene();
    bool isPad() const;
    // The records the collaborators work on: this screen's views and state.
    std::shared_ptr<TNEditingOutlets> outlets();
    std::shared_ptr<TNEditingState> state();
    // The collaborators, made on first use.
    TNTouchLayer& touchLayer();
    TNToolPanels& toolPanels();
    TNEditingSaving& saving();
    std::shared_ptr<TNTouchLayer> m_touchLayer;
    std::unique_ptr<TNToolPanels> m_toolPanels;
    std::unique_ptr<TNEditingSaving> m_saving;
};

} // namespace tintora
