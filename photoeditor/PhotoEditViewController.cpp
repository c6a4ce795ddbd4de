#include "photoeditor/PhotoEditViewController.h"

#include "device/DeviceDetector.h"
#include "photoeditor/VRNFilterManager.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VisualEffectView.h"

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::ImagePtr;

PhotoEditViewController::PhotoEditViewController() {
    setTitle(kScreenTitle);
    makeSaveRouter = []() -> RouterProtocolPtr { return std::make_shared<VRNPromotionSaveRouter>(); };
    makeBackRouter = []() -> RouterProtocolPtr {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
}

PhotoEditViewController::~PhotoEditViewController() = default;

std::shared_ptr<PhotoEditViewController> PhotoEditViewController::selfPtr() {
    return std::static_pointer_cast<PhotoEditViewController>(shared_from_this());
}

std::shared_ptr<PhotoEditorProject> PhotoEditViewController::activeProject() const {
    return std::dynamic_pointer_cast<PhotoEditorProject>(m_launch.project);
}

ImagePtr PhotoEditViewController::imgOriginal() const {
    auto project = activeProject();
    return project ? project->originalImage() : nullptr;
}

ui::Rect PhotoEditViewController::getCanvasRect(ui::Size s, bool hasNotch, bool isPad) {
    if (hasNotch) return ui::Rect(0, 88, s.width, s.height - 90 - 115 - 78);
    if (isPad) return ui::Rect(0, 44, s.width, s.height - 90 - 135);
    return ui::Rect(0, 44, s.width, s.height - 90 - 115);
}

ui::Rect PhotoEditViewController::getCanvasRect() const {
    return getCanvasRect(ui::Screen::main().bounds().size, DeviceDetector::hasNotch(),
                         DeviceDetector::isIPad());
}

ui::Rect PhotoEditViewController::panelAreaFor(ui::Size size) const {
    return ui::Rect(0, size.height - kToolBarHeight - kPanelHeight - bottomArea, size.width, kPanelHeight);
}

std::array<ui::View*, 7> PhotoEditViewController::allPanels() const {
    return {viewPhotoFilter.get(),    tuneView.get(),          viewTextPanel.get(),    artworksPanel.get(),
            viewCurveTunePanel.get(), viewVignettePanel.get(), viewLensBlurPanel.get()};
}

void PhotoEditViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    const ui::Size size = root->bounds().size;
    auto self = selfPtr();
    // 1.
    const bool notch = DeviceDetector::hasNotch();
    topArea = notch ? 44 : 0;
    bottomArea = notch ? 34 : 0;
    boolPannelsLoaded = false;

    // The scene's views.
    vrZoomableView = VRZoomableImageView::create(root->bounds());
    vrZoomableView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    vrZoomableView->accessibilityIdentifier = "vrZoomableView";
    root->addSubview(vrZoomableView);
    const ui::Rect panelArea = panelAreaFor(size);
    auto makeHost = [&](const std::string& id) {
        auto host = ui::View::create(panelArea);
        host->accessibilityIdentifier = id;
        host->setClipsToBounds(true);
        host->userInteractionEnabled = true;
        root->addSubview(host);
        return host;
    };
    viewFilterPanel = makeHost("viewFilterPanel");
    viewTunePanel = makeHost("viewTunePanel");
    viewTextPanelContainer = makeHost("viewTextPanelContainer");
    viewStickerPanel = makeHost("viewStickerPanel");
    viewPEPanelContainer = TouchIgnorableView::create(panelArea);
    viewPEPanelContainer->setClipsToBounds(true);
    viewPEPanelContainer->accessibilityIdentifier = "viewPEPanelContainer";
    root->addSubview(viewPEPanelContainer);

    viewTopBar = ui::View::create(ui::Rect(0, 0, size.width, kTopBarHeight));
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    root->addSubview(viewTopBar);
    std::weak_ptr<PhotoEditViewController> weak = self;
    btnBack = ui::Button::create(ui::ButtonType::Custom);
    btnBack->setTitle("Back");
    btnBack->setTitleColor(ui::Color::white());
    btnBack->setFont(platform::graphics::Font::systemFont(16));
    btnBack->accessibilityIdentifier = "btnBackPressed";
    btnBack->setFrame(ui::Rect(8, 4, 64, 36));
    btnBack->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->backAction();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(btnBack);
    btnSave = ui::Button::create(ui::ButtonType::Custom);
    btnSave->setTitle("Save");
    btnSave->setTitleColor(ui::Color::white());
    btnSave->setFont(platform::graphics::Font::systemFont(16, platform::graphics::FontWeight::Semibold));
    btnSave->accessibilityIdentifier = "btnSavePressed";
    btnSave->setFrame(ui::Rect(size.width - 72, 4, 64, 36));
    btnSave->autoresizingMask = ui::FlexibleLeftMargin;
    btnSave->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnSavePressed();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(btnSave);

    // 2. The canvas.
    const ImagePtr original = imgOriginal();
    vrZoomableView->setupCanvasforFrame(getCanvasRect(), original);
    // 3. The tool bar.
    addFeatureToolBar();
    // 4. The filter panel.
    viewPhotoFilter = PhotoFilterView::create(viewFilterPanel->bounds());
    viewPhotoFilter->setCustomDelegate(std::static_pointer_cast<PhotoFilterViewDelegate>(self));
    viewPhotoFilter->initPhotoFilterView();
    viewFilterPanel->addSubview(viewPhotoFilter);
    viewPhotoFilter->originalImage = original;
    viewPhotoFilter->resetThumbImage();
    // 5. The chain.
    peAllEditManager = std::make_unique<PEAllEditManager>();
    peAllEditManager->setEditingImage(original);
    editParams.look = VRNFilterManager::sharedInstance().lookUpImageOfFilter(0, 0);
    if (auto project = activeProject()) editParams.tunes = project->tunes;
    peAllEditManager->setParams(editParams);
    peAllEditManager->setGpuImageView(vrZoomableView->getGPUImageView());
    // 6. Text panel.
    initTextPanel();
    // 7. Tune panel.
    tuneView =
        TuneView::create(ui::Rect(0, 0, viewTunePanel->bounds().width(), viewTunePanel->bounds().height()));
    tuneView->peAllEditManager = peAllEditManager.get();
    tuneView->editParams = &editParams;
    tuneView->project = activeProject();
    tuneView->setCustomDelegate(std::static_pointer_cast<TuneViewDelegate>(self));
    tuneView->initializeElements();
    viewTunePanel->addSubview(tuneView);
    // 8-10. Curves, vignette, lens blur.
    const double cw = viewPEPanelContainer->bounds().width(), ch = viewPEPanelContainer->bounds().height();
    viewCurveTunePanel = ui::View::create(ui::Rect(0, ch, cw, kCurvePanelHeight));
    curveTuneManager = std::make_unique<CurveTuneManager>();
    curveTuneManager->addCurveToneControllerInView(viewCurveTunePanel, original, this);
    curveTuneManager->setPEAllEditManager(peAllEditManager.get(), &editParams);
    curveTuneManager->initializeFilters();
    viewPEPanelContainer->addSubview(viewCurveTunePanel);
    viewVignettePanel = ui::View::create(ui::Rect(0, ch, cw, ch));
    viewPEPanelContainer->addSubview(viewVignettePanel);
    vignetteManager = std::make_unique<VignetteManager>();
    vignetteManager->addVignetteControllerInView(viewVignettePanel, original, this);
    vignetteManager->setPEAllEditManager(peAllEditManager.get(), &editParams);
    vignetteManager->configVignetteFilter();
    viewLensBlurPanel = ui::View::create(ui::Rect(0, ch, cw, ch));
    viewPEPanelContainer->addSubview(viewLensBlurPanel);
    lensBlurManager = std::make_unique<LensBlurManager>();
    lensBlurManager->addLensBlurControllerInView(viewLensBlurPanel, original, this);
    lensBlurManager->setPEAllEditManager(peAllEditManager.get(), &editParams);
    lensBlurManager->configFilters();
    // 11. Sticker panel.
    initArtworksPanel();
    // Every panel starts hidden below its area.
    for (auto* panel : allPanels()) {
        if (!panel) continue;
        auto f = panel->frame();
        panel->setFrame(ui::Rect(0, panelArea.height(), f.width(), f.height()));
        panel->setHidden(true);
    }
    // 12.
    vrZoomableView->setCustomDelegate(std::static_pointer_cast<VRZoomableImageViewDelegate>(self));
    selectFilterPanel();
    // 13.
    m_becameActive = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::DidBecomeActiveNotification, nullptr,
        [weak](const platform::foundation::Notification&) {
            if (auto s = weak.lock()) s->didBecomeActiveNotification();
        });
    vrZoomableView->setBackgroundColor(ui::Color::clear());
}

void PhotoEditViewController::addFeatureToolBar() {
    auto root = view();
    const ui::Size size = root->bounds().size;
    photoEditingToolBar = VRToolBar::initWithFrame<PhotoEditingToolBar>(
        ui::Rect(0, size.height - kToolBarHeight, size.width, kToolBarHeight));
    photoEditingToolBar->customDelegate = std::static_pointer_cast<VRToolBarDelegate>(selfPtr());
    photoEditingToolBar->accessibilityIdentifier = "photoEditingToolBar";
    root->addSubview(photoEditingToolBar);
    if (!DeviceDetector::isIPad()) photoEditingToolBar->adjustToolsForMaxVisibleTool(5.5, 10);
    auto f = viewPEPanelContainer->frame();
    viewPEPanelContainer->setFrame(
        ui::Rect(f.x(), size.height - kToolBarHeight - f.height() - bottomArea, f.width(), f.height()));
    vrZoomableView->setHidden(false);
}

void PhotoEditViewController::selectFilterPanel() {
    enableCanvasScrolling(true);
    viewTopBar->setCenter({viewTopBar->center().x, topArea + kTopBarHeight / 2});
    auto bar = photoEditingToolBar;
    const double y = view()->bounds().height() - bar->frame().height() - bottomArea;
    ui::View::animateWithDuration(0.2, [bar, y] {
        auto f = bar->frame();
        bar->setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
    });
}

void PhotoEditViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto self = selfPtr();
    ProjectManager::shared().setBackgroundSaveDelegate(
        std::static_pointer_cast<ProjectBackgroundSaveDelegate>(self));
    if (!boolPannelsLoaded) {
        boolPannelsLoaded = true;
        loadPreviousState();
        applyPromoArtwork();
    }
    std::weak_ptr<PhotoEditViewController> weak = self;
    dispatch::main().after(0.2, [weak] {
        if (auto s = weak.lock())
            if (s->peAllEditManager) s->peAllEditManager->apply(s->editParams);
    });
    adjustViewsForX();
}

void PhotoEditViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
}

void PhotoEditViewController::adjustViewsForX() {
    if (m_stripsAdded || !DeviceDetector::hasNotch()) return;
    m_stripsAdded = true;
    auto root = view();
    const ui::Size size = root->bounds().size;
    topView = ui::VisualEffectView::create(ui::BlurEffectStyle::Dark);
    topView->setFrame(ui::Rect(0, 0, size.width, 44));
    topView->userInteractionEnabled = false;
    root->addSubview(topView);
    bottomView = ui::VisualEffectView::create(ui::BlurEffectStyle::Dark);
    bottomView->setFrame(ui::Rect(0, size.height - 34, size.width, 34));
    bottomView->userInteractionEnabled = false;
    root->addSubview(bottomView);
}

void PhotoEditViewController::didBecomeActiveNotification() {
    if (peAllEditManager) peAllEditManager->apply(editParams);
}

void PhotoEditViewController::loadPreviousState() {
    auto project = activeProject();
    if (!project) return;
    tuneView->updateSliderValuesAndShouldApply(false);
    curveTuneManager->setCurveTunes(project->getCurveTunes());
    lensBlurManager->setLensBlurControls(project->getLensBlurControls());
    vignetteManager->setVignettes(project->getVignettes());
    auto filter = project->filter;
    if (filter && filter->filterIndex != 0) {
        // The restored look goes into the chain without running it: the screen runs the chain
        // once, shortly after it appears, with everything restored.
        m_restoringState = true;
        viewPhotoFilter->filterSelected(filter->filterIndex, filter->categoryIndex);
        m_restoringState = false;
        viewPhotoFilter->filterCollectionView->intDeSelectedCell = filter->filterIndex;
        viewPhotoFilter->filterCollectionView->lastSelectedPath = ui::IndexPath(0, int(filter->filterIndex));
        viewPhotoFilter->selectCategory(filter->categoryIndex, true);
    }
    // Stickers, then texts (so texts lie above stickers), then nothing selected.
    restoreArtworks();
    auto self = selfPtr();
    auto canvas = vrZoomableView->getCanvasView();
    auto& styles = StyleController::sharedInstance();
    for (const auto& model : project->getStyles()) {
        styles.styleFromAppLastState(model);
        auto rebuilt = styles.updateStyleContainerViewBy(model->uniqueIdentifier, model->styleIndex, false);
        if (!rebuilt || !rebuilt->viewStyleContainer) continue;
        rebuilt->viewStyleContainer->setCustomDelegate(
            StyleCViewDelegateImpl::initWithViewController(std::static_pointer_cast<StyleEditorHost>(self)));
        rebuilt->viewStyleContainer->contentView->setAlpha(rebuilt->opacity);
        rebuilt->viewStyleContainer->addToParentView(canvas);
    }
    ResizeableContainerView::deselectAllContainerView();
}

// ---------------------------------------------------------------- tool dispatch

void PhotoEditViewController::toolPressed(VRToolItem& item) {
    if (item.infoTool) selectedEditingTool(item.infoTool->title, true);
}

void PhotoEditViewController::selectedEditingTool(const std::string& title) {
    selectedEditingTool(title, true);
}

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

void PhotoEditViewController::hideRequiredToolManagers() {
    curveTuneManager->hideCurveView();
    vignetteManager->hideVignetteCircle();
    lensBlurManager->hideLensBlurCircle();
}

void PhotoEditViewController::selectedEditingTool(const std::string& t, bool animated) {
    hideRequiredToolManagers();
    auto activate = [&](ui::View* panel) {
        if (viewActivePanel == panel) return false;
        viewActivePanel = panel;
        vrZoomableView->enableGPUImageView(true);
        return true;
    };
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
        curveTuneManager->showCurveView();
        if (!activate(viewCurveTunePanel.get())) return;
    } else if (t == "Vignette") {
        vignetteManager->showVignetteCircle();
        if (!activate(viewVignettePanel.get())) return;
    } else if (t == "Lens Blur") {
        lensBlurManager->showLensBlurCircle();
        if (!activate(viewLensBlurPanel.get())) return;
    } else if (t == "Text" || t == "Text_Manual") {
        if (viewActivePanel == viewTextPanel.get()) return;
        viewActivePanel = viewTextPanel.get();
        if (std::dynamic_pointer_cast<ArtworksContainerView>(
                ResizeableContainerView::getActiveContainerView()))
            ResizeableContainerView::deselectAllContainerView();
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
        viewActivePanel = nullptr;
        photoEditingToolBar->deselectAllTools();
    }
    if (t != "Artworks_Manual" && t != "Text" && t != "Text_Manual") deSelectActiveTextAndStickerView();
    if (t != "Text" && t != "Text_Manual") removeDefaultText();
    presentFeaturePanel(viewActivePanel, animated);
}

void PhotoEditViewController::presentFeaturePanel(ui::View* panel, bool animated) {
    if (panel == viewVignettePanel.get()) vignetteManager->showVignetteCircle();
    if (panel == viewLensBlurPanel.get()) lensBlurManager->showLensBlurCircle();
    if (panel == viewCurveTunePanel.get()) curveTuneManager->showCurveView();
    if (!panel) {
        dismissAllPanelsFor(nullptr);
        return;
    }
    auto root = view();
    if (auto host = panel->superview()) {
        host->bringSubviewToFront(panel->shared_from_this());
        if (auto hostParent = host->superview()) hostParent->bringSubviewToFront(host->shared_from_this());
    }
    root->bringSubviewToFront(photoEditingToolBar);
    if (topView) root->bringSubviewToFront(topView);
    if (bottomView) root->bringSubviewToFront(bottomView);
    panel->setHidden(false);
    auto& app = ui::Application::shared();
    app.beginIgnoringInteractionEvents();
    auto panelPtr = panel->shared_from_this();
    auto previous = viewWillDissmissPanel;
    auto canvas = vrZoomableView;
    std::weak_ptr<PhotoEditViewController> weak = selfPtr();
    ui::View::animateWithDuration(
        animated ? 0.3 : 0.0, 0.0, 1.0, 0.0, ui::AnimationOptionCurveEaseOut,
        [panelPtr, previous, canvas] {
            const double hostHeight = panelPtr->superview() ? panelPtr->superview()->bounds().height() : 0;
            auto f = panelPtr->frame();
            panelPtr->setFrame(ui::Rect(f.x(), hostHeight - f.height(), f.width(), f.height()));
            if (previous && previous != panelPtr) previous->setAlpha(0);
            canvas->setHidden(false);
        },
        [weak, panelPtr, previous](bool) {
            if (auto s = weak.lock()) {
                s->dismissAllPanelsFor(panelPtr.get());
                if (previous) previous->setAlpha(1);
                s->viewWillDissmissPanel = panelPtr;
            }
            ui::Application::shared().endIgnoringInteractionEvents();
        });
}

void PhotoEditViewController::dismissAllPanelsFor(ui::View* keep) {
    const double containerHeight = viewPEPanelContainer->bounds().height();
    for (auto* panel : allPanels()) {
        if (!panel || panel == keep) continue;
        auto f = panel->frame();
        panel->setFrame(ui::Rect(f.x(), containerHeight, f.width(), f.height()));
        panel->setHidden(true);
    }
}

void PhotoEditViewController::filterLookupImageChanged(const ImagePtr& lookupImage, bool shouldResetTune) {
    if (lookupImage)
        editParams.look = lookupImage;
    else
        log::error("PhotoEditViewController: no lookup image; the previous table stays");
    peAllEditManager->setParams(editParams);
    if (shouldResetTune) {
        tuneView->btnResetAction();
        curveTuneManager->manualResetAfterFilterChange();
        peAllEditManager->apply(editParams);
    } else if (boolPannelsLoaded && !m_restoringState && !viewPhotoFilter->isRestoredLookPending()) {
        // A restored look that arrived late: show it.
        peAllEditManager->apply(editParams);
    }
    if (auto project = activeProject())
        if (auto filter = project->filter) {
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

} // namespace tintora
