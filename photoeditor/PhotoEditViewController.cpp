/*
 * Runs the photo editing screen: it builds the canvas, tool bar, panels and edit chain, restores a
 * project's state and switches between tools. The look and tunes are kept in editParams, which is
 * handed to the chain whenever the picture must be redrawn or rendered, while viewActivePanel
 * records the panel in use and decides whether the canvas scrolls. viewDidLoad has to come first
 * because it creates the chain and the panels; the first viewWillAppear then restores the project
 * once. Text, sticker and saving work goes to three collaborators that are made on first use.
 */
#include "photoeditor/PhotoEditViewController.h"

#include "content/VRNPromoArtworkManager.h"
#include "device/DeviceDetector.h"
#include "photoeditor/PhotoEditScene.h"
#include "photoeditor/VRNFilterManager.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "routing/EditorExit.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::ImagePtr;

PhotoEditViewController::PhotoEditViewController() {
    setTitle(kScreenTitle);
    // Each call makes a new router, so nothing set on one carries over from one exit to the next.
    makeSaveRouter = []() -> RouterProtocolPtr { return std::make_shared<VRNPromotionSaveRouter>(); };
    makeBackRouter = []() -> RouterProtocolPtr {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
}

PhotoEditViewController::~PhotoEditViewController() = default;

// shared_from_this works only while a shared_ptr owns the controller, so this must not be called
// from the constructor or destructor. That is why the collaborators and delegates are wired later.
std::shared_ptr<PhotoEditViewController> PhotoEditViewController::selfPtr() {
    return std::static_pointer_cast<PhotoEditViewController>(shared_from_this());
}

// The dynamic cast gives null both when the screen was launched without a project and when the
// project is of another kind; callers have to check for it.
std::shared_ptr<PhotoEditorProject> PhotoEditViewController::activeProject() const {
    return std::dynamic_pointer_cast<PhotoEditorProject>(m_launch.project);
}

ImagePtr PhotoEditViewController::imgOriginal() const {
    auto project = activeProject();
    return project ? project->originalImage() : nullptr;
}

// The notch case is tested first and wins over the iPad case. A 375 x 812 screen with a notch
// gives y 88 and height 812 - 90 - 115 - 78 = 529; 375 x 667 without one gives y 44 and height 667
// - 90 - 115 = 462; an iPad of 768 x 1024 gives height 1024 - 90 - 135 = 799.
ui::Rect PhotoEditViewController::getCanvasRect(ui::Size s, bool hasNotch, bool isPad) {
    if (hasNotch) return ui::Rect(0, 88, s.width, s.height - 90 - 115 - 78);
    if (isPad) return ui::Rect(0, 44, s.width, s.height - 90 - 135);
    return ui::Rect(0, 44, s.width, s.height - 90 - 115);
}

ui::Rect PhotoEditViewController::getCanvasRect() const {
    return getCanvasRect(ui::Screen::main().bounds().size, DeviceDetector::hasNotch(),
                         DeviceDetector::isIPad());
}

// Counted up from the bottom edge: bottomArea, then the tool bar, then the panel. bottomArea must
// already be set, which is why viewDidLoad works it out before it asks for this rectangle.
ui::Rect PhotoEditViewController::panelAreaFor(ui::Size size) const {
    return ui::Rect(0, size.height - kToolBarHeight - kPanelHeight - bottomArea, size.width, kPanelHeight);
}

// Before viewDidLoad has made m_toolPanels, the result is seven null pointers, so callers must
// check the entries.
std::array<ui::View*, 7> PhotoEditViewController::allPanels() const {
    return m_toolPanels ? m_toolPanels->allPanels() : std::array<ui::View*, 7>{};
}

// The order matters: the insets feed the layout, the scene build supplies the views used by the
// later steps, and the canvas is set up before the chain is tied to its GPU view. Restoring the
// project is left to viewWillAppear.
void PhotoEditViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    const ui::Size size = root->bounds().size;
    auto self = selfPtr();
    // 1.
    const bool notch = DeviceDetector::hasNotch();
    topArea = notch ? 44 : 0;
    bottomArea = notch ? 34 : 0;
    // Makes the next viewWillAppear restore the project and choose the first tool.
    boolPannelsLoaded = false;

    // The scene's views.
    const ui::Rect panelArea = panelAreaFor(size);
    // The actions and the observer below capture this weak pointer. A strong one stored in the
    // screen's own views would keep the controller alive through itself.
    std::weak_ptr<PhotoEditViewController> weak = self;
    PhotoEditScene::Actions actions;
    actions.back = [weak] {
        if (auto s = weak.lock()) s->backAction();
    };
    actions.save = [weak] {
        if (auto s = weak.lock()) s->btnSavePressed();
    };
    PhotoEditScene::build(*this, *root, panelArea, kTopBarHeight, actions);
    // The aliasing constructor of shared_ptr gives a pointer to the PhotoEditOutlets part of this
    // object that shares the controller's ownership count, so no second owner tries to delete it.
    m_toolPanels = std::make_shared<PhotoEditToolPanels>(
        std::shared_ptr<PhotoEditOutlets>(self, static_cast<PhotoEditOutlets*>(this)), root);

    // 2. The canvas.
    const ImagePtr original = imgOriginal();
    vrZoomableView->setupCanvasforFrame(getCanvasRect(), original);
    // 3. The tool bar.
    addFeatureToolBar();
    // 4. The filter panel.
    m_toolPanels->buildFilterPanel(original, std::static_pointer_cast<PhotoFilterViewDelegate>(self));
    // 5. The chain.
    peAllEditManager = std::make_unique<PEAllEditManager>();
    peAllEditManager->setEditingImage(original);
    // A starting look, so the chain has a table before the filter panel reports one through
    // filterLookupImageChanged.
    editParams.look = VRNFilterManager::sharedInstance().lookUpImageOfFilter(0, 0);
    // Without a project, the tunes already in editParams stay.
    if (auto project = activeProject()) editParams.tunes = project->tunes;
    peAllEditManager->setParams(editParams);
    peAllEditManager->setGpuImageView(vrZoomableView->getGPUImageView());
    // 6. Text panel.
    viewTextPanel = textHosting().makePanel(*viewTextPanelContainer,
                                            std::static_pointer_cast<TextPanelViewDelegate>(self));
    // 7-10. Tune, curves, vignette, lens blur.
    m_toolPanels->buildAdjustmentPanels(
        original, activeProject(), std::static_pointer_cast<TuneViewDelegate>(self), this, kCurvePanelHeight);
    // 11. Sticker panel.
    artworksPanel =
        stickerHosting().makePanel(*viewStickerPanel, std::static_pointer_cast<ArtworksPanelDelegate>(self));
    // Every panel starts hidden below its area.
    m_toolPanels->hideAllBelow(panelArea.height());
    // 12.
    vrZoomableView->setCustomDelegate(std::static_pointer_cast<VRZoomableImageViewDelegate>(self));
    // This only puts the bars in place; the Filter tool itself is chosen later, in
    // applyPromoArtwork, if no promo sticker is waiting.
    selectFilterPanel();
    // 13.
    m_becameActive = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::DidBecomeActiveNotification, nullptr,
        [weak](const platform::foundation::Notification&) {
            // The notification centre outlives this screen, so the handler has to cope with a
            // controller that is gone.
            if (auto s = weak.lock()) s->didBecomeActiveNotification();
        });
    vrZoomableView->setBackgroundColor(ui::Color::clear());
}

void PhotoEditViewController::addFeatureToolBar() {
    PhotoEditScene::addToolBar(*this, *view(), std::static_pointer_cast<VRToolBarDelegate>(selfPtr()),
                               kToolBarHeight, bottomArea);
}

// Opens no panel: it allows scrolling and moves the two bars to their resting places. The top
// bar's centre is half its height below topArea, which puts its upper edge exactly at topArea, for
// example 44 with a notch and 0 without.
void PhotoEditViewController::selectFilterPanel() {
    enableCanvasScrolling(true);
    viewTopBar->setCenter({viewTopBar->center().x, topArea + kTopBarHeight / 2});
    auto bar = photoEditingToolBar;
    // The tool bar ends bottomArea above the screen's lower edge, so with a notch 34 points stay
    // free beneath it.
    const double y = view()->bounds().height() - bar->frame().height() - bottomArea;
    ui::View::animateWithDuration(0.2, [bar, y] {
        auto f = bar->frame();
        bar->setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
    });
}

// Runs each time the screen comes back, not just once. The delegate is registered again because
// viewDidDisappear clears it, while boolPannelsLoaded keeps the restore and the promo sticker to
// the first appearance.
void PhotoEditViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto self = selfPtr();
    ProjectManager::shared().setBackgroundSaveDelegate(
        std::static_pointer_cast<ProjectBackgroundSaveDelegate>(self));
    if (!boolPannelsLoaded) {
        // Set before the restore starts, so filterLookupImageChanged already sees true during it
        // and relies on isRestoringLook to hold back its redraw.
        boolPannelsLoaded = true;
        loadPreviousState();
        applyPromoArtwork();
    }
    std::weak_ptr<PhotoEditViewController> weak = self;
    // editParams is read when the delay ends, not now, so this redraw includes whatever the
    // restore above has changed.
    dispatch::main().after(0.2, [weak] {
        if (auto s = weak.lock())
            if (s->peAllEditManager) s->peAllEditManager->apply(s->editParams);
    });
    adjustViewsForX();
}

void PhotoEditViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // From here on the manager no longer has this screen to call for a background save, until it
    // appears again.
    ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
}

void PhotoEditViewController::adjustViewsForX() {
    // viewWillAppear calls this on every appearance; the flag keeps the strips from being stacked
    // on top of each other.
    if (m_stripsAdded || !DeviceDetector::hasNotch()) return;
    m_stripsAdded = true;
    PhotoEditScene::addNotchStrips(*this, *view());
}

void PhotoEditViewController::didBecomeActiveNotification() {
    // Draws the current parameters again on return to the foreground, without changing them.
    if (peAllEditManager) peAllEditManager->apply(editParams);
}

void PhotoEditViewController::loadPreviousState() {
    auto project = activeProject();
    // With no project the values set up in viewDidLoad remain in force.
    if (!project) return;
    m_toolPanels->restoreTools(*project);
    // Stickers, then texts (so texts lie above stickers), then nothing selected.
    stickerHosting().restoreArtworks();
    textHosting().restoreStyles();
    ResizeableContainerView::deselectAllContainerView();
}

// ---------------------------------------------------------------- tool dispatch

void PhotoEditViewController::toolPressed(VRToolItem& item) {
    // Items without an infoTool are ignored, and the current tool stays.
    if (item.infoTool) selectedEditingTool(item.infoTool->title, true);
}

void PhotoEditViewController::selectedEditingTool(const std::string& title) {
    selectedEditingTool(title, true);
}

// For tool changes that do not start with a tap on the bar: the panel changes first, then the
// bar's selection is brought in line with it.
void PhotoEditViewController::manuallySelectToolOfTitle(const std::string& title, bool animated) {
    selectedEditingTool(title, animated);
    photoEditingToolBar->selectToolOfTitle(title);
}

ui::ViewPtr PhotoEditViewController::getGpuImageView() {
    return vrZoomableView ? std::static_pointer_cast<ui::View>(vrZoomableView->getGPUImageView()) : nullptr;
}

ui::ViewPtr PhotoEditViewController::getCircleParentView() {
    return vrZoomableView;
}

// Runs at the start of every tool change, so the overlay of the tool being left never stays over
// the canvas. The managers are used without a null check and must exist before a tool is chosen.
void PhotoEditViewController::hideRequiredToolManagers() {
    curveTuneManager->hideCurveView();
    vignetteManager->hideVignetteCircle();
    lensBlurManager->hideLensBlurCircle();
}

// Each branch picks viewActivePanel, then the shared tail clears selections that do not belong to
// the new tool and presents the panel. Choosing the active tool again returns early in most
// branches. A title that matches no branch leaves viewActivePanel as it was and presents that
// panel again.
void PhotoEditViewController::selectedEditingTool(const std::string& t, bool animated) {
    hideRequiredToolManagers();
    // False means the panel is already active and the caller stops. The GPU view is switched on
    // only for a real change of panel.
    auto activate = [&](ui::View* panel) {
        if (viewActivePanel == panel) return false;
        viewActivePanel = panel;
        vrZoomableView->enableGPUImageView(true);
        return true;
    };
    // Only opens the chooser. viewActivePanel stays until selectedArtworkInfo reports the outcome,
    // so the sticker panel is not shown yet.
    if (t == "Sticker") {
        if (std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView()))
            ResizeableContainerView::deselectAllContainerView();
        presentArtWorks();
        return;
    } else if (t == "Artworks_Manual") {
        viewActivePanel = artworksPanel.get();
    } else if (t == "Filter") {
        if (!activate(viewPhotoFilter.get())) return;
    } else if (t == "Tune") {
        if (!activate(tuneView.get())) return;
        tuneView->applyTune();
    } else if (t == "Curve Tune") {
        // Shown before the check for the active panel, here and for the vignette and lens blur:
        // hideRequiredToolManagers has just hidden the overlay, and a second tap on the active
        // tool would otherwise return with it gone.
        curveTuneManager->showCurveView();
        if (!activate(viewCurveTunePanel.get())) return;
    } else if (t == "Vignette") {
        vignetteManager->showVignetteCircle();
        if (!activate(viewVignettePanel.get())) return;
    } else if (t == "Lens Blur") {
        lensBlurManager->showLensBlurCircle();
        if (!activate(viewLensBlurPanel.get())) return;
    } else if (t == "Text" || t == "Text_Manual") {
        // This branch does not use activate, so it leaves the GPU view in its present state.
        if (viewActivePanel == viewTextPanel.get()) return;
        viewActivePanel = viewTextPanel.get();
        if (std::dynamic_pointer_cast<ArtworksContainerView>(
                ResizeableContainerView::getActiveContainerView()))
            ResizeableContainerView::deselectAllContainerView();
        // "Text" also makes sure there is something to edit: it activates a text that exists, or
        // creates one and opens the keyboard. "Text_Manual" only shows the panel and leaves the
        // selection to the caller.
        if (t == "Text") {
            if (auto next = StyleController::sharedInstance().nextPossibleStyleInfoModel(0)) {
                ResizeableContainerView::setActiveContainerView(next->viewStyleContainer);
                viewTextPanel->enableEditingTools(true);
                setTextPanelProperties();
            } else {
                btnNewTextPressedOnStylePanel();
                btnKeyboardPressedOnStylePanel();
            }
        }
    } else if (t == "None") {
        // A null panel makes presentFeaturePanel below dismiss them all.
        viewActivePanel = nullptr;
        photoEditingToolBar->deselectAllTools();
    }
    // The two conditions differ on purpose of the sticker case: "Artworks_Manual" keeps the
    // selected sticker but still removes the default text. Going from Text to "Tune" does both,
    // and "Text_Manual" does neither.
    if (t != "Artworks_Manual" && t != "Text" && t != "Text_Manual") deSelectActiveTextAndStickerView();
    if (t != "Text" && t != "Text_Manual") removeDefaultText();
    presentFeaturePanel(viewActivePanel, animated);
}

void PhotoEditViewController::presentFeaturePanel(ui::View* panel, bool animated) {
    // The overlays are shown here as well because this method can be reached without passing
    // through the branches of selectedEditingTool.
    if (panel == viewVignettePanel.get()) vignetteManager->showVignetteCircle();
    if (panel == viewLensBlurPanel.get()) lensBlurManager->showLensBlurCircle();
    if (panel == viewCurveTunePanel.get()) curveTuneManager->showCurveView();
    if (!panel) {
        dismissAllPanelsFor(nullptr);
        return;
    }
    m_toolPanels->present(panel, animated);
}

// The panel passed in is the one to spare; null spares none.
void PhotoEditViewController::dismissAllPanelsFor(ui::View* keep) {
    if (m_toolPanels) m_toolPanels->dismissAllPanelsFor(keep);
}

// The chain gets the parameters on every call, but a redraw follows in two cases only: when the
// caller asks for a tune reset, or when a look arrives after the restore has finished. During the
// restore itself the delayed apply in viewWillAppear does the drawing.
void PhotoEditViewController::filterLookupImageChanged(const ImagePtr& lookupImage, bool shouldResetTune) {
    if (lookupImage)
        editParams.look = lookupImage;
    else
        log::error("PhotoEditViewController: no lookup image; the previous table stays");
    peAllEditManager->setParams(editParams);
    if (shouldResetTune) {
        // Both resets come before apply, so the new look is not first drawn with the old tune and
        // curve values.
        tuneView->btnResetAction();
        curveTuneManager->manualResetAfterFilterChange();
        peAllEditManager->apply(editParams);
    } else if (boolPannelsLoaded && !(m_toolPanels && m_toolPanels->isRestoringLook()) &&
               !viewPhotoFilter->isRestoredLookPending()) {
        // A restored look that arrived late: show it.
        peAllEditManager->apply(editParams);
    }
    if (auto project = activeProject())
        if (auto filter = project->filter) {
            // The indices are read from the filter panel, not passed in, so the panel must have
            // updated its selection before it calls this method. They change the project in
            // memory; nothing is saved here.
            filter->filterIndex = viewPhotoFilter->selectedFilterNo();
            filter->categoryIndex = viewPhotoFilter->selectedCategoryNo();
        }
}

void PhotoEditViewController::enableCanvasScrolling(bool enable) {
    vrZoomableView->enableCanvasScrolling(enable);
}

void PhotoEditViewController::cancelGestureRecognizers() {
    vrZoomableView->cancelGestureRecognizers();
}

// The tap handler turns scrolling off while the text or sticker panel is still active, so
// scrolling has to be switched on after it. The Filter tool is selected before selectFilterPanel
// moves the bars.
void PhotoEditViewController::btnDonePressedOnStylePanel() {
    handleCanvasViewTapEvent();
    enableCanvasScrolling(true);
    viewTopBar->setCenter({viewTopBar->center().x, topArea + kTopBarHeight / 2});
    manuallySelectToolOfTitle("Filter", true);
    selectFilterPanel();
}

void PhotoEditViewController::handleCanvasViewTapEvent() {
    ResizeableContainerView::deselectAllContainerView();
    if (viewActivePanel == viewTextPanel.get()) {
        viewTextPanel->clearSelection();
        viewTextPanel->enableEditingTools(false);
    } else if (viewActivePanel == artworksPanel.get()) {
        artworksPanel->enableEditingTools(false);
    }
    // Scrolling is allowed unless the text or sticker panel is active: with Tune open it is on,
    // with Text open it is off.
    enableCanvasScrolling(viewActivePanel != viewTextPanel.get() && viewActivePanel != artworksPanel.get());
}

bool PhotoEditViewController::isTextPanelActive() const {
    // The null check matters: before the panel exists both pointers can be null, and comparing
    // them alone would report an active text panel.
    return viewTextPanel && viewActivePanel == viewTextPanel.get();
}

bool PhotoEditViewController::isStickerPanelActive() const {
    return artworksPanel && viewActivePanel == artworksPanel.get();
}

void PhotoEditViewController::selectToolBarItemOfTitle(const std::string& title) {
    photoEditingToolBar->selectToolOfTitle(title);
}

// Receives the chooser's outcome, with or without an image, and ends on the sticker panel in both
// cases. It sets viewActivePanel itself because selecting "Sticker" through selectedEditingTool
// would open the chooser again.
void PhotoEditViewController::selectedArtworkInfo(const VRNArtworkInfoPtr& info) {
    if (info && info->imgArtwork) {
        stickerHosting().placeArtwork(info);
    } else {
        auto active = std::dynamic_pointer_cast<ArtworksContainerView>(
            ResizeableContainerView::getActiveContainerView());
        // Without a new image the editing tools stay on only for a sticker that is still in a view
        // and selected; an active container without a superview does not count.
        if (!(active && active->superview() && active->isSelectedStyle))
            artworksPanel->enableEditingTools(false);
    }
    viewActivePanel = artworksPanel.get();
    presentFeaturePanel(artworksPanel.get(), false);
    photoEditingToolBar->selectToolOfTitle("Sticker");
    VRNArtWorkViewController::sharedInstance()->dismissArtWorkVC();
}

void PhotoEditViewController::applyPromoArtwork() {
    auto& holder = VRNPromoArtworkManager::shareInstance();
    // A copy is taken because the holder's entry is cleared before the sticker is placed.
    auto info =
        holder.infoSelectedPromoArtwork() ? holder.infoSelectedPromoArtwork()->mutableCopy() : nullptr;
    if (info && info->imgArtwork) {
        // Cleared at once, so the same promo sticker is not placed again the next time an editor
        // opens.
        holder.setInfoSelectedPromoArtwork(nullptr);
        hideRequiredToolManagers();
        selectedArtworkInfo(info);
    } else {
        // The usual start: the Filter tool opens without animation as the screen appears.
        manuallySelectToolOfTitle("Filter", false);
    }
}

// Switches off editing in both panels whatever is selected, but deselects only when the active
// container is a text or a sticker. Both panels are used unchecked, so viewDidLoad must have run.
void PhotoEditViewController::deSelectActiveTextAndStickerView() {
    viewTextPanel->enableEditingTools(false);
    artworksPanel->enableEditingTools(false);
    auto active = ResizeableContainerView::getActiveContainerView();
    if (std::dynamic_pointer_cast<StyleContainerView>(active) ||
        std::dynamic_pointer_cast<ArtworksContainerView>(active))
        ResizeableContainerView::deselectAllContainerView();
}

// These controllers are shared and outlive the screen; anything left in them would still be there
// for the next editor. Call this only after the final picture and snapshot are taken, since it
// removes what they show.
void PhotoEditViewController::resetAllWhenExitEditing() {
    StyleController::sharedInstance().resetStyleContainer();
    ArtworksController::sharedInstance().removeAllArtworksModel();
}

// ---------------------------------------------------------------- text items

void PhotoEditViewController::didSelectStyleAtIndex(std::int64_t index) {
    // True asks for a new variation of the style, unlike callers of the method below that may pass
    // false.
    updateSelectedTextureWithStyleAtIndex(index, true);
}

void PhotoEditViewController::didSelectColorWithColorProperty(
    const std::shared_ptr<ColorProperty>& property) {
    textHosting().didSelectColorWithColorProperty(property);
}

void PhotoEditViewController::updateTextStyleOpacityValue(double value) {
    setOpacityToSelectedTexture(value);
}

void PhotoEditViewController::updateSelectedTextureWithStyleAtIndex(std::int64_t index,
                                                                    bool requireNewVariation) {
    textHosting().updateSelectedTextureWithStyleAtIndex(index, requireNewVariation);
}

void PhotoEditViewController::selectedTextureColor(const platform::graphics::Color& color,
                                                   const platform::graphics::Color& inverse,
                                                   std::int64_t index, const std::string& patternImageName) {
    textHosting().selectedTextureColor(color, inverse, index, patternImageName);
}

void PhotoEditViewController::setOpacityToSelectedTexture(double value) {
    textHosting().setOpacityToSelectedTexture(value);
}

void PhotoEditViewController::btnNewTextPressedOnStylePanel() {
    textHosting().btnNewTextPressedOnStylePanel();
}

void PhotoEditViewController::setTextPanelProperties() {
    textHosting().setTextPanelProperties();
}

void PhotoEditViewController::btnKeyboardPressedOnStylePanel() {
    textHosting().btnKeyboardPressedOnStylePanel();
}

void PhotoEditViewController::textInputDoneWithTextWithInputText(const std::string& text,
                                                                 std::int64_t alignment, bool autoLineBreak) {
    textHosting().textInputDoneWithTextWithInputText(text, alignment, autoLineBreak);
}

void PhotoEditViewController::styleRemoved(const std::shared_ptr<StyleInfoModel>& model) {
    textHosting().styleRemoved(model);
}

void PhotoEditViewController::removeDefaultText() {
    // Both exits call this ahead of their delayed save, and so does every change to a tool other
    // than text.
    textHosting().removeDefaultText();
}

// ---------------------------------------------------------------- stickers

void PhotoEditViewController::artworksOpacityChangedWith(double value) {
    stickerHosting().artworksOpacityChangedWith(value);
}

void PhotoEditViewController::artworksColorChangedWithColorProperty(
    const std::shared_ptr<ColorProperty>& property) {
    stickerHosting().artworksColorChangedWithColorProperty(property);
}

void PhotoEditViewController::artworkRemoved(const ArtworkModelPtr& model) {
    stickerHosting().artworkRemoved(model);
}

void PhotoEditViewController::presentArtWorks() {
    // The chooser gets this screen as its delegate in stickerHosting().
    stickerHosting().presentArtWorks();
}

// ---------------------------------------------------------------- save and leave

ImagePtr PhotoEditViewController::renderFinalPicture(bool showOnCanvas, bool evenWithoutLook) {
    return saving().renderFinalPicture(showOnCanvas, evenWithoutLook);
}

void PhotoEditViewController::saveWithBack(bool isBack) {
    saving().saveWithBack(isBack);
}

void PhotoEditViewController::beforeBackgroundSave() {
    saving().beforeBackgroundSave();
}

void PhotoEditViewController::btnSavePressed() {
    removeDefaultText();
    deSelectActiveTextAndStickerView();
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    // The texts are tidied up first and the save waits 0.1 seconds, so it runs in a later pass of
    // the main queue and not inside the button's handler.
    dispatch::main().after(0.1, [weak] {
        if (auto s = weak.lock()) s->saveWithBack(false);
    });
}

void PhotoEditViewController::backAction() {
    showTransitionInterstitialInBack();
}

void PhotoEditViewController::showTransitionInterstitialInBack() {
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    // The save for Back starts only when EditorExit calls back, not on the tap itself.
    EditorExit::backToMenu([weak] {
        if (auto s = weak.lock()) s->backPressedAction();
    });
}

void PhotoEditViewController::backPressedAction() {
    removeDefaultText();
    deSelectActiveTextAndStickerView();
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    dispatch::main().after(0.1, [weak] {
        if (auto s = weak.lock()) s->saveWithBack(true);
    });
}

// Also reached from the saving collaborator through its storeToolRecords hook. Without a project
// there is nowhere to put the values, and the managers are not asked.
void PhotoEditViewController::storeToolRecords() {
    auto project = activeProject();
    if (!project) return;
    project->saveCurveTunes(curveTuneManager->getCurveTunes());
    project->saveLensBlurControls(lensBlurManager->getLensBlurControls());
    project->saveVignettes(vignetteManager->getVignettes());
}

// The image comes from the setTransitionImage hook, so it has to be set before a transition asks
// for it.
std::shared_ptr<TransitioningProperty> PhotoEditViewController::getToTransitionView() {
    return TransitioningProperty::create(imgToTransition, vrZoomableView->getCanvasMaskFrame(),
                                         vrZoomableView);
}

// The canvas is made transparent while the transition runs and shown again by the matching After
// method, so the two must come in pairs.
void PhotoEditViewController::actionBeforeFromTransition() {
    vrZoomableView->getCanvasView()->setAlpha(0);
}
void PhotoEditViewController::actionAfterFromTransition() {
    vrZoomableView->getCanvasView()->setAlpha(1);
}
void PhotoEditViewController::actionBeforeToTransition() {
    vrZoomableView->getCanvasView()->setAlpha(0);
}
void PhotoEditViewController::actionAfterToTransition() {
    vrZoomableView->getCanvasView()->setAlpha(1);
}

// ---------------------------------------------------------------- collaborators

std::function<std::shared_ptr<PhotoEditorProject>()> PhotoEditViewController::projectReader() {
    // The project is looked up at each call, so the collaborators see the current one and get null
    // once the controller is gone. The temporary shared pointer is stored only as a weak one.
    return [weak = std::weak_ptr<PhotoEditViewController>(selfPtr())] {
        auto s = weak.lock();
        return s ? s->activeProject() : nullptr;
    };
}

std::function<std::shared_ptr<VRZoomableImageView>()> PhotoEditViewController::canvasReader() {
    // Read at call time, so a collaborator may be created before the canvas is and still find it
    // later.
    return [weak = std::weak_ptr<PhotoEditViewController>(selfPtr())] {
        auto s = weak.lock();
        return s ? s->vrZoomableView : nullptr;
    };
}

// Built on first use because selfPtr() cannot work in the constructor. Later calls return the same
// object, so its state lasts as long as the screen.
PhotoEditTextHosting& PhotoEditViewController::textHosting() {
    if (!m_textHosting) {
        auto self = selfPtr();
        PhotoEditTextHosting::Parts parts;
        parts.screen = self;
        parts.styleHost = std::static_pointer_cast<StyleEditorHost>(self);
        parts.inputDelegate = std::static_pointer_cast<TextInputViewControllerDelegate>(self);
        parts.canvas = canvasReader();
        parts.project = projectReader();
        // A raw pointer to this controller's own field, so both sides work on one value. The
        // hosting object is owned by the controller and must not be kept beyond it.
        parts.selectedTexture = &intSelectedTexture;
        m_textHosting = std::make_unique<PhotoEditTextHosting>(std::move(parts));
    }
    return *m_textHosting;
}

PhotoEditStickerHosting& PhotoEditViewController::stickerHosting() {
    if (!m_stickerHosting) {
        auto self = selfPtr();
        PhotoEditStickerHosting::Parts parts;
        parts.screen = self;
        parts.artworksHost = std::static_pointer_cast<ArtworksEditorHost>(self);
        parts.chooserDelegate = std::static_pointer_cast<VRNArtWorkViewControllerDelegate>(self);
        parts.canvas = canvasReader();
        parts.project = projectReader();
        // Shared with the controller in the same way as the selected texture index above.
        parts.chooserShown = &boolFirstTimeArtWorkPresented;
        m_stickerHosting = std::make_unique<PhotoEditStickerHosting>(std::move(parts));
    }
    return *m_stickerHosting;
}

// The saving object reaches the screen only through these hooks. Each locks a weak pointer, so
// after the controller is gone a hook returns null or does nothing; strong captures would form a
// cycle, because the controller owns m_saving.
PhotoEditSaving& PhotoEditViewController::saving() {
    if (!m_saving) {
        std::weak_ptr<PhotoEditViewController> weak = selfPtr();
        PhotoEditSaving::Hooks hooks;
        hooks.project = projectReader();
        hooks.filterView = [weak] {
            auto s = weak.lock();
            return s ? s->viewPhotoFilter : nullptr;
        };
        hooks.canvas = canvasReader();
        // The return type is spelled out because the branches return nullptr and an ImagePtr, from
        // which the compiler could not deduce one type. The parameters are set first so the image
        // matches the current edits.
        hooks.editedImage = [weak]() -> ImagePtr {
            auto s = weak.lock();
            if (!s || !s->peAllEditManager) return nullptr;
            s->peAllEditManager->setParams(s->editParams);
            return s->peAllEditManager->getEditedImage();
        };
        hooks.storeToolRecords = [weak] {
            if (auto s = weak.lock()) s->storeToolRecords();
        };
        hooks.deselectOverlays = [weak] {
            if (auto s = weak.lock()) s->deSelectActiveTextAndStickerView();
        };
        hooks.leftEditing = [weak] {
            if (auto s = weak.lock()) s->resetAllWhenExitEditing();
        };
        hooks.setTransitionImage = [weak](const ImagePtr& image) {
            if (auto s = weak.lock()) s->imgToTransition = image;
        };
        // The stated return type turns the locked pointer into one to the base view controller.
        hooks.screen = [weak]() -> ui::ViewControllerPtr { return weak.lock(); };
        hooks.saveRouter = [weak]() -> RouterProtocolPtr {
            auto s = weak.lock();
            // The factory is tested before the call, since calling an empty std::function throws;
            // the result is then a null router.
            return s && s->makeSaveRouter ? s->makeSaveRouter() : nullptr;
        };
        hooks.backRouter = [weak]() -> RouterProtocolPtr {
            auto s = weak.lock();
            return s && s->makeBackRouter ? s->makeBackRouter() : nullptr;
        };
        m_saving = std::make_shared<PhotoEditSaving>(std::move(hooks));
    }
    return *m_saving;
}

} // namespace tintora
