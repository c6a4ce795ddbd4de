/*
 * Runs the collage editing screen: it builds the views in code, fits a square canvas between the
 * top bar and the menu, and turns taps and slider moves into calls on the shared document
 * controller. Collage state is not kept here; a layout, border or photo change is written to the
 * document, and the canvas controller created in viewDidLoad shows it. viewDidLoad sets the order
 * of the setup: views first, then the document and canvas, then the default layout, and a resumed
 * collage last. Selection changes come back from the canvas side and switch the photo buttons and
 * the picker's mark.
 */
#include "collage/COLEditingViewController.h"

#include "collage/CollageEditorGeometry.h"
#include "collage/LayoutManager.h"
#include "device/DeviceDetector.h"
#include "engagement/RemoteConfigManager.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/services/CollageProject.h"
#include "projects/services/ProjectManager.h"
#include "ui/ImageEffects.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

constexpr double kEditorDimmedAlpha = 0.25;

// Builds one bottom bar button without a frame. When no image is found under the name, the button
// keeps its title alone, and the stacking helper below then counts the icon as 0 by 0.
std::shared_ptr<ui::Button> editorBarButton(const std::string& title, const std::string& image,
                                            const std::string& identifier) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->setTitleColor(Color::fromBytes(90, 90, 90));
    b->setTitleColor(Color::fromBytes(236, 0, 140), ui::ControlStateSelected);
    b->setFont(platform::graphics::Font::systemFont(11));
    if (auto img = ImageEffects::vrn_imageWithName(image, platform::foundation::Bundle::main()))
        b->setImage(img);
    b->accessibilityIdentifier = identifier;
    return b;
}

// Moves the icon up and the title below it, both centred: the button lays them out side by
// side, and the insets move each rectangle.
void editorBarStackIconAboveTitle(ui::Button& b) {
    // Worked example: a 58 wide button, a 24 by 24 icon and a 30 by 13 title. Side by side they
    // take 54, so the icon starts at 2 with its centre at 14. The image insets move it right by
    // 15, to 29, the middle of the button, and up by 7.5, while the title goes down by 13. The
    // centres end 20.5 apart, which is half of each height plus the gap of 2.
    const auto image = b.currentImage();
    const ui::Size is = image ? image->size() : ui::Size{0, 0};
    const ui::Size ts = b.titleLabel()->sizeThatFits({0, 0});
    // The title gets at most the room left beside the icon, and the inner max keeps that at zero
    // or more when the icon is wider than the button.
    const double tw = std::min(ts.width, std::max(0.0, b.bounds().width() - is.width));
    constexpr double gap = 2;
    const double up = (ts.height + gap) / 2, down = (is.height + gap) / 2;
    // Opposite values on facing edges move the rectangle without resizing it, so the icon keeps
    // its size.
    b.setImageEdgeInsets({-up, tw / 2, up, -tw / 2});
    // The title takes the button's whole width, centred, so that no title is cut short.
    const double w = b.bounds().width(), titleX = (w - is.width - tw) / 2 + is.width;
    // With the numbers above, titleX is 26 and the insets are -26 on the left and -2 on the right.
    // The 30 wide title rectangle grows to 58, the whole button.
    b.setTitleEdgeInsets({down, -titleX, -down, -(w - titleX - tw)});
    b.titleLabel()->setTextAlignment(ui::TextAlignment::Center);
}

} // namespace

// Both factories make a new router at each call, so no router state carries over from one save to
// the next. Going back uses a plain SaveRouter marked as back, while saving uses the promotion
// router.
COLEditingViewController::COLEditingViewController() {
    makeSaveRouter = []() -> RouterProtocolPtr { return std::make_shared<VRNPromotionSaveRouter>(); };
    makeBackRouter = []() -> RouterProtocolPtr {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
}

COLEditingViewController::~COLEditingViewController() {
    // The document outlives the screen and holds its canvas controller weakly: with the
    // controller gone, a late image for one of this screen's cells finds no canvas.
    if (m_canvasController) m_canvasController->releaseCanvases();
    platform::foundation::log::debug("dealloc COLEditingViewController");
}

// Needs a shared_ptr that already owns the controller, so it cannot be called from the constructor
// or the destructor. This is why the delegates are wired up in viewDidLoad.
std::shared_ptr<COLEditingViewController> COLEditingViewController::selfPtr() {
    return std::static_pointer_cast<COLEditingViewController>(shared_from_this());
}

// Gives nullptr when the launch carries no project or one of another kind, so callers must check.
// This is the project being edited; collageProject() is the separate weak link to a resumed one.
std::shared_ptr<CollageProject> COLEditingViewController::activeCollageProject() const {
    return std::dynamic_pointer_cast<CollageProject>(m_launch.project);
}

// Creates the views with provisional sizes; viewDidLoad then corrects the bars and the canvas. The
// order of the addSubview calls is the stacking order: the background lies lowest, and the bars
// lie over the canvas.
void COLEditingViewController::buildScene() {
    auto root = view();
    const ui::Rect b = root->bounds();
    root->setBackgroundColor(Color::fromBytes(235, 235, 235));
    std::weak_ptr<COLEditingViewController> weak = selfPtr();
    // Ties a button's tap to a member function. The handler holds the screen weakly because the
    // screen owns the buttons: a strong pointer would form a cycle and the screen would never be
    // destroyed.
    auto on = [weak](const std::shared_ptr<ui::Button>& button, void (COLEditingViewController::*fn)()) {
        button->addTarget(
            [weak, fn](ui::Control&) {
                if (auto s = weak.lock()) ((*s).*fn)();
            },
            ui::ControlEventTouchUpInside);
    };

    viewMainBackground = ui::View::create(b);
    viewMainBackground->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    viewMainBackground->accessibilityIdentifier = "viewMainBackground";
    root->addSubview(viewMainBackground);

    const double side = b.size.width;
    viewContainerShadow = ui::View::create({0, 0, side, side});
    viewContainerShadow->accessibilityIdentifier = "viewMainLayoutContainerShadow";
    root->addSubview(viewContainerShadow);
    viewMainLayoutContainer = ui::View::create({0, 0, side, side});
    viewMainLayoutContainer->accessibilityIdentifier = "viewMainLayoutContainer";
    viewMainLayoutContainer->setBackgroundColor(Color::white());
    viewContainerShadow->addSubview(viewMainLayoutContainer);

    viewTopBar = ui::View::create({0, 0, b.size.width, kTopBarHeight});
    viewTopBar->setBackgroundColor(Color::white());
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    root->addSubview(viewTopBar);
    btnBack = ui::Button::create();
    btnBack->setTitle("Back");
    btnBack->setTitleColor(Color::black());
    btnBack->accessibilityIdentifier = "btnBackPressed";
    btnBack->setFrame({8, 4, 64, 36});
    // The flexible top margin takes up any height the bar gains in viewDidLoad, so the button
    // stays by the lower edge. If the bar grew from 44 to 88, the button would move from y 4 to y
    // 48.
    btnBack->autoresizingMask = ui::FlexibleTopMargin;
    viewTopBar->addSubview(btnBack);
    btnSave = ui::Button::create();
    btnSave->setTitle("Save");
    btnSave->setTitleColor(Color::fromBytes(236, 0, 140));
    btnSave->accessibilityIdentifier = "btnSavePressed";
    btnSave->setFrame({b.size.width - 72, 4, 64, 36});
    btnSave->autoresizingMask = ui::FlexibleTopMargin;
    viewTopBar->addSubview(btnSave);
    on(btnBack, &COLEditingViewController::btnBackPressed);
    on(btnSave, &COLEditingViewController::btnSavePressed);

    viewMenuContainer = ui::View::create({0, b.size.height - kMenuHeight, b.size.width, kMenuHeight});
    viewMenuContainer->setBackgroundColor(Color::white());
    viewMenuContainer->setClipsToBounds(true);
    viewMenuContainer->accessibilityIdentifier = "viewMenuContainer";
    root->addSubview(viewMenuContainer);
    // 160 - 56 leaves 104 for the panel. The layout strip and the border panel fill this same
    // rectangle, so one must be hidden while the other shows.
    const double panelH = kMenuHeight - kBottomBarHeight;
    viewMenu = ui::View::create({0, 0, b.size.width, panelH});
    viewMenu->autoresizingMask = ui::FlexibleWidth;
    viewMenuContainer->addSubview(viewMenu);
    layoutCollection = ui::make<LayoutCollectionView>(ui::Rect(0, 0, b.size.width, panelH));
    layoutCollection->setBackgroundColor(Color::white());
    layoutCollection->accessibilityIdentifier = "layoutCollection";
    viewMenu->addSubview(layoutCollection);
    viewBorder = ui::make<COLViewBorder>(ui::Rect(0, 0, b.size.width, panelH));
    viewBorder->accessibilityIdentifier = "viewBorder";
    viewMenu->addSubview(viewBorder);

    viewMenuBottomBar = ui::View::create({0, panelH, b.size.width, kBottomBarHeight});
    // If the menu container grows, the extra height goes to this bar's background: the panel above
    // it has a flexible width only and stays 104 high.
    viewMenuBottomBar->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    viewMenuBottomBar->setBackgroundColor(Color::fromBytes(248, 248, 248));
    viewMenuContainer->addSubview(viewMenuBottomBar);
    scrollViewBottomBar = ui::ScrollView::create(viewMenuBottomBar->bounds());
    scrollViewBottomBar->autoresizingMask = ui::FlexibleWidth;
    scrollViewBottomBar->showsHorizontalScrollIndicator = false;
    viewMenuBottomBar->addSubview(scrollViewBottomBar);
    btnLayout = editorBarButton("Layout", "col_layout", "btnLayout");
    btnBorder = editorBarButton("Border", "col_border", "btnBorder");
    btnReplace = editorBarButton("Replace", "col_replace", "btnReplace");
    btnRotate = editorBarButton("Rotate", "col_rotate", "btnRotate");
    btnMirror = editorBarButton("Mirror", "col_mirror", "btnMirror");
    btnFlip = editorBarButton("Flip", "col_flip", "btnFlip");
    // The six buttons share the bar's width (the bar still scrolls should they not fit);
    // each shows its icon above its title.
    const double bw = std::min(64.0, std::floor((b.size.width - 12) / 6) - 2);
    double x = 6;
    for (const auto& button : {btnLayout, btnBorder, btnReplace, btnRotate, btnMirror, btnFlip}) {
        button->setFrame({x, 2, bw, kBottomBarHeight - 4});
        // The frame must be set first, since the insets are computed from the button's width.
        editorBarStackIconAboveTitle(*button);
        scrollViewBottomBar->addSubview(button);
        x += bw + 2;
    }
    // Matches the panel shown at the start. btnLayoutPressed and btnBorderPressed read the
    // selected flags to know which panel is open, so flags and panels must change together.
    btnLayout->setSelected(true);
    on(btnLayout, &COLEditingViewController::btnLayoutPressed);
    on(btnBorder, &COLEditingViewController::btnBorderPressed);
    on(btnReplace, &COLEditingViewController::btnReplacePressed);
    on(btnRotate, &COLEditingViewController::btnRotatePressed);
    on(btnMirror, &COLEditingViewController::btnMirrorPressed);
    on(btnFlip, &COLEditingViewController::btnFlipPressed);
}

void COLEditingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    buildScene();
    auto self = selfPtr();
    LayoutManager::shared().setDelegate(self);
    transitionFrameRect = ui::Rect(0, 0, 0, 0);

    // Reads the frames buildScene has just set, so this has to run before the bars are resized
    // below.
    const auto geometry =
        collagegeometry::editorLoadGeometry(view()->bounds().size.width, viewTopBar->frame().size.height,
                                            viewMenuContainer->frame(), DeviceDetector::hasNotch());
    auto top = viewTopBar->frame();
    top.size.height = geometry.topBarHeight;
    viewTopBar->setFrame(top);
    viewMenuContainer->setFrame(geometry.menuFrame);
    // The canvas fills the free band between the bars as a square.
    const double freeH = geometry.menuFrame.origin.y - 44;
    // The banner sits right above the menu: keep the canvas clear of it.
    const auto screen = ui::Screen::main().bounds().size;
    // The room is kept whenever the device class can show a banner, even if loadBanner then finds
    // banners switched off, so the canvas size does not depend on that setting.
    const double bannerReserve =
        collagegeometry::editorShowsBanner(DeviceDetector::isIPad(), std::max(screen.width, screen.height))
            ? 100
            : 0;
    // With a menu at y 507, freeH is 463. On a 375 wide view with the banner room taken off, that
    // gives min(375, 363) - 8 = 355.
    const double side = std::floor(std::min(view()->bounds().size.width, freeH - bannerReserve) - 8);
    viewContainerShadow->setBounds({0, 0, side, side});
    viewMainLayoutContainer->setFrame({0, 0, side, side});
    viewContainerShadow->setCenter(geometry.canvasCentre);

    // The document is shared and outlives this screen, so it may still hold values from an earlier
    // collage; initLayoutView below resets the border and the ratio. It must be fetched before the
    // canvas controller is created from it.
    m_dataController = COLDataController::shared();
    m_colLayTemp = m_dataController->getCollageLayoutTemplates();
    m_dataController->setViewController(self);
    viewBorder->setBorderDelegate(self);
    m_canvasController = COLCanvasController::create(m_dataController);
    m_canvasController->setCanvasView(viewMainLayoutContainer);

    layoutCollection->setAlpha(1);
    layoutCollection->setCellWidth(kStripCellWidth);
    layoutCollection->setLayoutCollectionDelegate(self);

    initLayoutView();

    // The strip is the panel shown first, so the border panel is hidden without animation. No
    // photo tool is usable until a cell is selected.
    COLViewBorder::show(false, viewBorder, false);
    enableSingleImageModifyingOptions(false);
    embedReplacePicker();

    std::weak_ptr<COLEditingViewController> weak = self;
    // A tap beside the canvas clears the cell selection. The handler is weak for the same reason
    // as the button handlers.
    viewMainBackground->addGestureRecognizer(
        ui::TapGestureRecognizer::create([weak](ui::TapGestureRecognizer&) {
            if (auto s = weak.lock()) s->m_dataController->resizeAbleGridViewDeselectCell();
        }));
    const auto flip = btnFlip->frame();
    // Flip is the last button in the row, so its right edge plus 12 is the content width: 364 + 12
    // = 376 in the example above. A button added after Flip would need this line changed.
    scrollViewBottomBar->setContentSize(
        {flip.origin.x + flip.size.width + 12, scrollViewBottomBar->frame().size.height});

    // Has to follow initLayoutView, which writes a new collage's border values and ratio index
    // into the document and would overwrite restored ones.
    if (collageProject()) restoreResumedCollage();
    loadBanner();
    m_isBorderPaddingAdjusted = false;
}

void COLEditingViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Registered at each appearance, because viewDidDisappear takes the registration back. The
    // code after the flag check runs once per loaded view.
    ProjectManager::shared().setBackgroundSaveDelegate(selfPtr());
    if (m_isBorderPaddingAdjusted) return;
    m_isBorderPaddingAdjusted = true;
    // Hands the document its own values again, so that they are applied once more as the screen
    // first appears. The cells are refreshed after that, by the route that fits the layout kind.
    sliderAllValueChanged(m_dataController->borderValues());
    if (m_dataController->getSelTemplateType() == CollageTemplateTypeGrid) {
        m_dataController->updateOnlyResizableGridViewCells();
    } else {
        auto project = collageProject();
        m_dataController->updateShapeCellsWithLayoutInfo(project ? project->getCreativeLayoutInfo()
                                                                 : nullptr);
    }
    if (!m_viewCollageParent) m_viewCollageParent = ui::View::create({0, 0, 375, 667});
}

void COLEditingViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    auto& manager = ProjectManager::shared();
    // The next screen may have registered itself before this one is told that it disappeared.
    // Clearing without the check would remove that screen's delegate and its background save.
    if (manager.backgroundSaveDelegate().get() == static_cast<ProjectBackgroundSaveDelegate*>(this))
        manager.setBackgroundSaveDelegate(nullptr);
}

// The border values are set before the layout is applied, because both layout methods end by
// reading them back from the document and applying them to the cells.
void COLEditingViewController::initLayoutView() {
    // A new collage's settings; the panel shows the document's own value.
    m_dataController->setBorderValues(COLViewBorderValue{});
    viewBorder->setBorderValues(m_dataController->borderValues());
    m_dataController->setCanvasViewRatioIndex(0);
    applySelectedLayout();
}

// Works from the layout's number, not its place in the strip. After a download a layout may move,
// say from position 4 to 7, while its number still finds it, so the index path is looked up
// afresh.
void COLEditingViewController::applySelectedLayout() {
    const auto number = m_dataController->getSelectedLayoutNo();
    if (m_dataController->getSelTemplateType() == CollageTemplateTypeShape) {
        selectedTemplateShapeNo(number);
        layoutCollection->setSelectedCellIndexPath(m_dataController->getShapeIndexPathForItemNo(number));
    } else {
        selectedTemplateLayoutNo(number);
        layoutCollection->setSelectedCellIndexPath(m_dataController->getLayoutIndexPathForItemNo(number));
    }
}

// ---- border values

// Every change goes to the document, which shows it on the canvas.
void COLEditingViewController::sliderAllValueChanged(const COLViewBorderValuePtr& values) {
    // Null values leave the document as it is. The second check covers calls that come before
    // viewDidLoad has fetched the document.
    if (!values || !m_dataController) return;
    m_dataController->setBorderValues(*values);
}

// This and the next three handlers pass a single change straight to the document and store nothing
// here. Unlike sliderAllValueChanged they do not check for a missing document, so they must not be
// called before viewDidLoad.
void COLEditingViewController::slilderBorderChanged(double value) {
    m_dataController->changeLayoutBorderForSliderValue(value, true);
}
void COLEditingViewController::sliderPaddingChanged(double value) {
    m_dataController->changeLayoutPaddingForSliderValue(value, true);
}
void COLEditingViewController::sliderCornerRadiusChanged(double value) {
    m_dataController->changeLayoutCornerRadiousForSliderValue(value);
}
void COLEditingViewController::colorChanged(const Color& color, std::int64_t colorIndex) {
    m_dataController->changeBackgroundColor(color, colorIndex);
}

// ---- layouts

void COLEditingViewController::selectedLayoutIndex(std::int64_t position) {
    const auto type = m_dataController->getTemplateTypeForIndex(position);
    m_dataController->setSelTemplateType(type);
    const auto number = type == CollageTemplateTypeShape ? m_dataController->getShapeNoForIndex(position)
                                                         : m_dataController->getLayoutNoForIndex(position);
    if (type == CollageTemplateTypeShape)
        selectedTemplateShapeNo(number);
    else
        selectedTemplateLayoutNo(number);
    m_dataController->setSelectedLayoutNo(number);
    // The tapped position is used directly here, so no lookup by number is needed.
    layoutCollection->setSelectedCellIndexPath(ui::IndexPath(0, static_cast<int>(position)));
}

// The number must be stored before the cells are added, because getIndexOfShapeForSelectedLayout
// takes no argument and reads it from the document. The border values come last so that the newly
// added cells receive them.
void COLEditingViewController::selectedTemplateShapeNo(std::int64_t number) {
    m_dataController->setCanvasViewRatioIndex(0);
    m_dataController->toggleResizableAndShapeView(CollageTemplateTypeShape);
    m_dataController->templateUpdated(CollageTemplateTypeShape);
    m_dataController->setSelectedLayoutNo(number);
    m_dataController->addShapeViewCellsForIndex(m_dataController->getIndexOfShapeForSelectedLayout());
    sliderAllValueChanged(m_dataController->borderValues());
}

// The grid is looked up by layout type and number together, and is selected before templateUpdated
// is called. Unlike the shape path, this one leaves the canvas ratio index alone.
void COLEditingViewController::selectedTemplateLayoutNo(std::int64_t number) {
    m_dataController->toggleResizableAndShapeView(CollageTemplateTypeGrid);
    if (m_colLayTemp)
        m_colLayTemp->setSelectedLayoutInfo(m_colLayTemp->getLayoutInfoForLayoutType(
            m_dataController->getSelectedLayoutType(), static_cast<std::int32_t>(number)));
    m_dataController->templateUpdated(CollageTemplateTypeGrid);
    m_dataController->setSelectedLayoutNo(number);
    sliderAllValueChanged(m_dataController->borderValues());
}

// A layout type above 1 gives mode 0 for a grid and 1 for a shape; otherwise a grid gives 2 and a
// shape 3. For example, a shape with layout type 3 gives mode 1.
std::int64_t COLEditingViewController::getBorderViewModeForCurrentLayout() const {
    const bool shape = m_dataController->getSelTemplateType() == CollageTemplateTypeShape;
    const bool several = m_dataController->getSelectedLayoutType() > 1;
    if (several) return shape ? 1 : 0;
    return shape ? 3 : 2;
}

// ---- tool panels

void COLEditingViewController::scrollToMiddle(const std::shared_ptr<ui::Button>& button) {
    const double screenW = view()->bounds().size.width;
    const auto f = button->frame();
    // A rectangle one screen wide, centred on the button. For a button at x 306, 58 wide, on a 375
    // wide screen it starts at 306 - 158.5 = 147.5, and its middle, 335, is the button's middle.
    // For the first buttons it starts below zero.
    const ui::Rect target(f.origin.x - (screenW - f.size.width) / 2, f.origin.y, screenW, f.size.height);
    auto bar = scrollViewBottomBar;
    // The scroll call's own animation is off so that the surrounding 0.2 second animation sets the
    // pace. The block holds the bar itself, not the screen.
    ui::View::animateWithDuration(0.2, [bar, target] { bar->scrollRectToVisible(target, false); });
}

void COLEditingViewController::btnLayoutPressed() {
    // Selecting a photo also presses this button, so the check keeps the panels from being
    // animated again when the strip is already open.
    if (btnLayout->isSelected()) return;
    btnLayout->setSelected(true);
    btnBorder->setSelected(false);
    COLViewBorder::show(false, viewBorder, true);
    COLViewBorder::show(true, layoutCollection, true);
    scrollToMiddle(btnLayout);
}

void COLEditingViewController::btnBorderPressed() {
    if (btnBorder->isSelected()) return;
    // The mode depends on the current layout, which may have changed since the panel was last
    // open, so it is set anew before the panel appears.
    viewBorder->setBorderViewMode(getBorderViewModeForCurrentLayout());
    btnBorder->setSelected(true);
    btnLayout->setSelected(false);
    // Selecting a photo brings the strip back, and opening the border panel drops the selection,
    // so the two do not stay on together.
    m_dataController->resizeAbleGridViewDeselectCell();
    COLViewBorder::show(false, layoutCollection, true);
    COLViewBorder::show(true, viewBorder, true);
    scrollToMiddle(btnBorder);
}

// ---- selection and photo operations

void COLEditingViewController::enableSingleImageModifyingOptions(bool enable) {
    for (const auto& b : {btnReplace, btnRotate, btnMirror, btnFlip}) {
        b->userInteractionEnabled = enable;
        b->setAlpha(enable ? 1.0 : kEditorDimmedAlpha);
    }
}

void COLEditingViewController::resizeAbleGridViewIsSelected(bool selected) {
    enableSingleImageModifyingOptions(selected);
    // Sends a real tap event, so the change of panel runs through btnLayoutPressed with its early
    // return and its scrolling.
    if (selected) btnLayout->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

// Ignores the view it is given and asks the document which photo is selected. With no media there,
// the picker receives an empty optional instead of a url.
void COLEditingViewController::cellSelectionChanged(ui::View*) {
    if (!pickerController) return;
    const auto index = m_dataController->getSelectedMediaPropertyIndex();
    auto media = m_dataController->getMediaPropertyByIndex(index);
    pickerController->selectItem(media ? std::optional<std::string>(media->url) : std::nullopt);
}

// From nothing to a cell switches the tools on, and from a cell to nothing switches them off. From
// one cell to another they are already on, so the picker's mark is what has to follow. Two null
// views change nothing.
void COLEditingViewController::cellSelectionChangedSelectedDeSelected(ui::View* selected,
                                                                      ui::View* deselected) {
    if (selected && !deselected)
        resizeAbleGridViewIsSelected(true);
    else if (!selected && deselected)
        resizeAbleGridViewIsSelected(false);
    else if (selected && deselected)
        cellSelectionChanged(selected);
}

// Shared by Rotate, Mirror and Flip, which differ in the rotator method they pass. It does nothing
// without a selection or while the photo has no image yet.
void COLEditingViewController::applyOrientation(
    platform::graphics::ImagePtr (VRNImageRotator::*op)(const platform::graphics::ImagePtr&) const) {
    const auto index = m_dataController->getSelectedMediaPropertyIndex();
    auto media = m_dataController->getMediaPropertyByIndex(index);
    if (index < 0 || !media || !media->imgImageMod) return;
    // The result replaces the image it was made from, so repeated presses add up. The operation
    // must return an image, as its orientation is read on the next line.
    media->imgImageMod = (m_rotator.*op)(media->imgImageMod);
    // The orientation number and the modified flag are kept in the media entry beside the image,
    // and all three must be set before the cells are refreshed.
    media->imageOrientation = static_cast<std::int64_t>(media->imgImageMod->orientation());
    media->boolOrientationModified = true;
    m_dataController->updateCellsImage(-1);
}

// The bar scrolls to the button even when applyOrientation had nothing to change; the same holds
// for Mirror and Flip.
void COLEditingViewController::btnRotatePressed() {
    applyOrientation(&VRNImageRotator::rotateImageAntiClockWiseOfImage);
    scrollToMiddle(btnRotate);
}
void COLEditingViewController::btnMirrorPressed() {
    applyOrientation(&VRNImageRotator::flipImageLeftToRightOfImage);
    scrollToMiddle(btnMirror);
}
void COLEditingViewController::btnFlipPressed() {
    applyOrientation(&VRNImageRotator::flipImageTopToBottomOfImage);
    scrollToMiddle(btnFlip);
}

// Applying the layout again does more than move the highlight: it also runs the template update
// and applies the border values once more.
void COLEditingViewController::updateAfterLayoutDownload() {
    // New shapes move the strip's positions: the current layout is highlighted where it
    // now stands.
    applySelectedLayout();
    layoutCollection->reloadData();
}

// ---- banner

void COLEditingViewController::loadBanner() {
    const auto screen = ui::Screen::main().bounds().size;
    // The longer screen side is passed so that the answer is the same in portrait and landscape.
    // It is the same test that reserves the canvas room in viewDidLoad, and the two must agree.
    if (!collagegeometry::editorShowsBanner(DeviceDetector::isIPad(), std::max(screen.width, screen.height)))
        return;
    // If the setting is off, a banner that already exists is taken down and its manager dropped,
    // so a later call with the setting on can create a new one.
    if (!RemoteConfigManager::sharedInstance().bannerAdsShowsOnCollageScreen()) {
        if (admanager) admanager->removeBannerScreen();
        admanager.reset();
        return;
    }
    // A repeated call keeps the running banner instead of setting up a second one.
    if (admanager) return;
    const std::string unit = platform::services::BuildSettings::shared()
                                 .value(platform::services::BuildSettings::kBannerAdUnitID)
                                 .toString();
    admanager = BannerAdManager::initWithViewController(selfPtr(), selfPtr(), unit);
    if (admanager) admanager->setupBannerView();
}

void COLEditingViewController::bannerAdLoaded(const std::shared_ptr<ui::View>& banner,
                                              const std::shared_ptr<ui::ViewController>&) {
    if (!banner) return;
    auto f = banner->frame();
    // Rests the banner's lower edge on the top of the menu: with the menu at y 507 and a 50 high
    // banner, y is 457. The height comes from the loaded banner, so this cannot be worked out
    // earlier.
    f.origin.y = viewMenuContainer->frame().origin.y - f.size.height;
    banner->setFrame(f);
    banner->setBackgroundColor(Color::fromBytes(0x2A, 0x2A, 0x2A));
}

} // namespace tintora
