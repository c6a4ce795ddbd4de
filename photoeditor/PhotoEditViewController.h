#pragma once
// The photo editor. It shows the active photo-edit project on the zoomable canvas through
// the filter chain and offers the tools through the bottom tool bar: filters, tune, curves,
// vignette, lens blur, text and stickers, each in its own panel above the bar. It restores
// the project's state when it first appears and keeps the project up to date; Save, Back
// and the background save render the final picture and store the project.

#include "content/ArtworksCViewDelegateImpl.h"
#include "content/ArtworksController.h"
#include "content/ArtworksPanel.h"
#include "content/VRNArtWorkViewController.h"
#include "photoeditor/CurveTuneManager.h"
#include "photoeditor/LensBlurManager.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PhotoEditingToolBar.h"
#include "photoeditor/PhotoFilterView.h"
#include "photoeditor/TuneView.h"
#include "photoeditor/VRZoomableImageView.h"
#include "photoeditor/VignetteManager.h"
#include "projects/services/ProjectBackgroundSaveDelegate.h"
#include "routing/EditorLaunch.h"
#include "routing/RouterProtocol.h"
#include "text/StyleCViewDelegateImpl.h"
#include "text/StyleController.h"
#include "text/TextInputViewController.h"
#include "text/TextPanelView.h"
#include "ui/ProjectTransitioningProtocol.h"
#include "ui/TouchIgnorableView.h"
#include "ui/VRToolBarDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace tintora {

class PhotoEditorProject;

class PhotoEditViewController : public platform::ui::ViewController,
                                public VRToolBarDelegate,
                                public PhotoFilterViewDelegate,
                                public TuneViewDelegate,
                                public VRZoomableImageViewDelegate,
                                public TextPanelViewDelegate,
                                public TextInputViewControllerDelegate,
                                public ArtworksPanelDelegate,
                                public VRNArtWorkViewControllerDelegate,
                                public StyleEditorHost,
                                public ArtworksEditorHost,
                                public ProjectBackgroundSaveDelegate,
                                public ProjectTransitioningProtocol,
                                public TabBarManagerDelegate {
public:
    static constexpr const char* kStoryboardName = "PEMain";
    static constexpr const char* kSceneIdentifier = "PhotoEditViewController";
    static constexpr const char* kStickerNotStoredTitle = "Sticker not saved";
    static constexpr const char* kStickerNotStoredMessage =
        "There is not enough free space to keep this sticker with your project.";
    static constexpr const char* kSceneIdentifierPad = "PhotoEditViewControlleriPad";
    static constexpr const char* kScreenTitle = "Main Editing Screen";
    static constexpr double kToolBarHeight = 46;
    static constexpr double kPanelHeight = 115;
    // The curves panel is one row: channel tabs, grid toggle and Reset.
    static constexpr double kCurvePanelHeight = 60;
    static constexpr double kTopBarHeight = 44;
    static constexpr double kRenderBox = 2048;
    // Save while the project's filter look has not arrived from the content server.
    static constexpr const char* kMissingLookTitle = "The filter of this project has not loaded yet.";
    static constexpr const char* kMissingLookMessage =
        "Its look could not be fetched. Try again, save the picture without the look, or cancel.";
    static constexpr const char* kMissingLookRetry = "Try Again";
    static constexpr const char* kMissingLookSaveWithout = "Save Without the Look";
    // Save whose store write failed.
    static constexpr const char* kSaveFailedTitle = "The project could not be saved.";
    static constexpr const char* kSaveFailedMessage =
        "Nothing was changed. Your edits are still here; try again later.";

    PhotoEditViewController();
    ~PhotoEditViewController() override;
    std::string className() const override { return "PhotoEditViewController"; }
    bool prefersStatusBarHidden() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- outlets and owned objects
    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<VRZoomableImageView> vrZoomableView;
    std::shared_ptr<platform::ui::View> viewFilterPanel, viewTunePanel, viewTextPanelContainer,
        viewStickerPanel;
    std::shared_ptr<TouchIgnorableView> viewPEPanelContainer;
    std::shared_ptr<platform::ui::Button> btnSave, btnBack;
    std::unique_ptr<PEAllEditManager> peAllEditManager;
    // What the chain renders: the panels change it and apply it (see PhotoEditParams).
    PhotoEditParams editParams;
    std::shared_ptr<PhotoFilterView> viewPhotoFilter;
    std::shared_ptr<TuneView> tuneView;
    std::shared_ptr<platform::ui::View> viewCurveTunePanel, viewVignettePanel, viewLensBlurPanel;
    std::unique_ptr<CurveTuneManager> curveTuneManager;
    std::unique_ptr<VignetteManager> vignetteManager;
    std::unique_ptr<LensBlurManager> lensBlurManager;
    std::shared_ptr<TextPanelView> viewTextPanel;
    std::shared_ptr<ArtworksPanel> artworksPanel;
    std::shared_ptr<PhotoEditingToolBar> photoEditingToolBar;

    // ---- state
    platform::ui::View* viewActivePanel = nullptr;
    std::shared_ptr<platform::ui::View> viewWillDissmissPanel;
    double topArea = 0, bottomArea = 0;
    bool boolPannelsLoaded = false;
    platform::graphics::ImagePtr imgToTransition;
    std::shared_ptr<platform::ui::View> topView, bottomView;
    bool boolFirstTimeArtWorkPresented = false;
    std::int64_t intSelectedTexture = 0;

    // The routers of the two ways out; tests replace them.
    std::function<RouterProtocolPtr()> makeSaveRouter;
    std::function<RouterProtocolPtr()> makeBackRouter;

    // The project being edited: the one the opening router handed over.
    std::shared_ptr<PhotoEditorProject> activeProject() const;
    void setLaunch(EditorLaunch launch) { m_launch = std::move(launch); }
    const EditorLaunch& launch() const { return m_launch; }
    platform::graphics::ImagePtr imgOriginal() const;

    // ---- geometry
    static platform::ui::Rect getCanvasRect(platform::ui::Size screen, bool hasNotch, bool isPad);
    platform::ui::Rect getCanvasRect() const;
    // The panel area (the host views' frame) for a view of `size`.
    platform::ui::Rect panelAreaFor(platform::ui::Size size) const;

    // ---- tools
    void toolPressed(VRToolItem& item) override;
    void selectedEditingTool(const std::string& title) override;
    void selectedEditingTool(const std::string& title, bool animated);
    void manuallySelectToolOfTitle(const std::string& title, bool animated);
    platform::ui::View* getActivePanel() const { return viewActivePanel; }
    // ---- what the curves, vignette and lens-blur tools ask of the screen
    platform::ui::ViewPtr getGpuImageView() override;
    platform::ui::ViewPtr getCircleParentView() override;
    platform::ui::View* getCurrentlyActivePanel() override { return viewActivePanel; }
    void presentFeaturePanel(platform::ui::View* panel, bool animated);
    void dismissAllPanelsFor(platform::ui::View* panel);
    void hideRequiredToolManagers();
    void filterLookupImageChanged(const platform::graphics::ImagePtr& lookupImage,
                                  bool shouldResetTune) override;
    void enableCanvasScrolling(bool enable) override;
    std::shared_ptr<ImageContainerView> getCanvasView() const { return vrZoomableView->getCanvasView(); }
    // The seven tool panels, in the order filter, tune, text, sticker, curves, vignette, lens blur.
    std::array<platform::ui::View*, 7> allPanels() const;

    // ---- text and stickers
    void handleCanvasViewTapEvent() override;
    void didSelectStyleAtIndex(std::int64_t index) override;
    void didSelectColorWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;
    void updateTextStyleOpacityValue(double value) override;
    void btnNewTextPressedOnStylePanel() override;
    void btnKeyboardPressedOnStylePanel() override;
    void btnDonePressedOnStylePanel() override;
    void textInputDoneWithTextWithInputText(const std::string& text, std::int64_t alignment,
                                            bool autoLineBreak) override;
    void textEditingDismissed() override {}
    void artworksColorChangedWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;
    void artworksOpacityChangedWith(double value) override;
    void selectedArtworkInfo(const VRNArtworkInfoPtr& info) override;
    void setTextPanelProperties() override;
    void cancelGestureRecognizers() override;
    void styleRemoved(const std::shared_ptr<StyleInfoModel>& model) override;
    std::shared_ptr<ArtworksPanel> getArtworksPanel() const override { return artworksPanel; }
    bool isStickerPanelActive() const override;
    void selectToolBarItemOfTitle(const std::string& title) override;
    void artworkRemoved(const ArtworkModelPtr& model) override;
    void updateSelectedTextureWithStyleAtIndex(std::int64_t index, bool requireNewVariation);
    void selectedTextureColor(const platform::graphics::Color& color,
                              const platform::graphics::Color& inverse, std::int64_t index,
                              const std::string& patternImageName);
    void setOpacityToSelectedTexture(double value);
    void presentArtWorks();
    void applyPromoArtwork();
    void removeDefaultText();
    void deSelectActiveTextAndStickerView();
    void resetAllWhenExitEditing();
    // The colour of a swatch image (its average colour), white when it cannot be read.
    static platform::graphics::Color patternColorNamed(const std::string& imageName);

    // ---- save and leave
    void btnSavePressed();
    void backAction();
    void showTransitionInterstitialInBack();
    void backPressedAction();
    void saveWithBack(bool isBack);
    void beforeBackgroundSave() override;
    std::shared_ptr<TransitioningProperty> getToTransitionView() override;
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override { return getToTransitionView(); }
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;
    // The final picture: the chain's edited photo under the overlays at the 2048 box. While
    // a restored look is still missing, the project's previous picture stands in, unless
    // the user chose to save without the look.
    platform::graphics::ImagePtr renderFinalPicture(bool showOnCanvas, bool evenWithoutLook = false);

private:
    EditorLaunch m_launch;
    void loadPreviousState();
    void addFeatureToolBar();
    void selectFilterPanel();
    void adjustViewsForX();
    void initTextPanel();
    void initArtworksPanel();
    void storeToolRecords();
    // Save proper: render, store the project, then the post-save sheet; a failed store
    // says so and keeps the editor as it is.
    void storeAndPresentSave(bool withoutLook);
    void showMissingLookAlert();
    void showSaveFailedAlert();
    void placeArtwork(const VRNArtworkInfoPtr& info);
    // Puts the project's stored stickers back on the canvas (frame, rotation, colour, opacity).
    void restoreArtworks();
    // Tells the user that a sticker could not be kept with the project (no free space).
    void showStickerNotStoredAlert();
    void didBecomeActiveNotification();
    std::shared_ptr<PhotoEditViewController> selfPtr();
    platform::foundation::ObserverToken m_becameActive;
    bool m_stripsAdded = false;
    // Save or Back has stored the project and emptied the canvas's overlays: a later
    // background save has nothing to add and would only write the emptied canvas.
    bool m_exitStored = false;
    bool m_restoringState = false; // loadPreviousState is putting the stored look back
};

} // namespace tintora
