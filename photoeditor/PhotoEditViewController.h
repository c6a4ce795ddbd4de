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
#include "photoeditor/PhotoEditOutlets.h"
#include "photoeditor/PhotoEditSaving.h"
#include "photoeditor/PhotoEditStickerHosting.h"
#include "photoeditor/PhotoEditTextHosting.h"
#include "photoeditor/PhotoEditToolPanels.h"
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
                                public PhotoEditOutlets,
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
    static constexpr const char* kStickerNotStoredTitle = PhotoEditStickerHosting::kStickerNotStoredTitle;
    static constexpr const char* kStickerNotStoredMessage = PhotoEditStickerHosting::kStickerNotStoredMessage;
    static constexpr const char* kSceneIdentifierPad = "PhotoEditViewControlleriPad";
    static constexpr const char* kScreenTitle = "Main Editing Screen";
    static constexpr double kToolBarHeight = 46;
    static constexpr double kPanelHeight = 115;
    // The curves panel is one row: channel tabs, grid toggle and Reset.
    static constexpr double kCurvePanelHeight = 60;
    static constexpr double kTopBarHeight = 44;
    static constexpr double kRenderBox = PhotoEditSaving::kRenderBox;
    static constexpr const char* kMissingLookTitle = PhotoEditSaving::kMissingLookTitle;
    static constexpr const char* kMissingLookMessage = PhotoEditSaving::kMissingLookMessage;
    static constexpr const char* kMissingLookRetry = PhotoEditSaving::kMissingLookRetry;
    static constexpr const char* kMissingLookSaveWithout = PhotoEditSaving::kMissingLookSaveWithout;
    static constexpr const char* kSaveFailedTitle = PhotoEditSaving::kSaveFailedTitle;
    static constexpr const char* kSaveFailedMessage = PhotoEditSaving::kSaveFailedMessage;

    PhotoEditViewController();
    ~PhotoEditViewController() override;
    std::string className() const override { return "PhotoEditViewController"; }
    bool prefersStatusBarHidden() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- state
    platform::ui::View* viewActivePanel = nullptr;
    double topArea = 0, bottomArea = 0;
    bool boolPannelsLoaded = false;
    platform::graphics::ImagePtr imgToTransition;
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
    std::shared_ptr<TextPanelView> getTextPanel() const override { return viewTextPanel; }
    bool isTextPanelActive() const override;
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
    void storeToolRecords();
    void didBecomeActiveNotification();
    std::shared_ptr<PhotoEditViewController> selfPtr();
    // What the collaborators read of the screen: asked each time, nothing once it is gone.
    std::function<std::shared_ptr<PhotoEditorProject>()> projectReader();
    std::function<std::shared_ptr<VRZoomableImageView>()> canvasReader();
    // The collaborators, made on first use: text items, stickers, storing the work.
    PhotoEditTextHosting& textHosting();
    PhotoEditStickerHosting& stickerHosting();
    PhotoEditSaving& saving();
    std::unique_ptr<PhotoEditTextHosting> m_textHosting;
    std::unique_ptr<PhotoEditStickerHosting> m_stickerHosting;
    std::shared_ptr<PhotoEditSaving> m_saving;
    std::shared_ptr<PhotoEditToolPanels> m_toolPanels;
    platform::foundation::ObserverToken m_becameActive;
    bool m_stripsAdded = false;
};

} // namespace tintora
