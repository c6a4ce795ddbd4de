/*
 * Runs the photo-picking step of a collage. Photo callbacks change the media list in the shared
 * COLDataController first, then updateViewsOnImageSelectionDeselection reads the new count back,
 * so the icon, title and layout strip follow the list and keep no count of their own. A tapped
 * layout passes through selectedLayoutIndex, an optional interstitial and startProjectForIndex to
 * the router. Both Back and a project start clear the picker's marks, but only Back empties the
 * media list here. viewDidLoad has to build the views before embedPicker, which measures them.
 */
#include "collage/COLPickerController.h"

#include "collage/CollageEditorGeometry.h"
#include "device/DeviceDetector.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "routing/RoutingInfo.h"
#include "ui/ImageEffects.h"
#include "ui/ViewEffects.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

// Only the picker needs this as a number. The bar and the strip are moved by the same 44 through a
// transform in viewDidLoad, so the values must change together.
double COLPickerController::topBarInset() const {
    return DeviceDetector::hasNotch() ? 44 : 0;
}

// Container, list and icon are all sized from this value, so they stay in step. An item side of
// 100 gives a strip of 120.
double COLPickerController::stripHeight() const {
    return collagegeometry::stripItemSide(ui::Screen::main().bounds().size.width, DeviceDetector::isIPad()) +
           20;
}

void COLPickerController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::white());
    const double width = root->bounds().size.width;
    viewTopBar = ui::View::create({0, 0, width, kTopBarHeight});
    viewTopBar->setBackgroundColor(platform::graphics::Color::white());
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    root->addSubview(viewTopBar);
    lblTitle = ui::Label::create("Select Photos");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(17));
    lblTitle->setTextAlignment(ui::TextAlignment::Center);
    lblTitle->accessibilityIdentifier = "lblTitle";
    viewTopBar->addSubview(lblTitle);
    viewColContainer = ui::View::create({0, kTopBarHeight, width, stripHeight()});
    viewColContainer->setBackgroundColor(platform::graphics::Color::white());
    viewColContainer->accessibilityIdentifier = "viewColContainer";
    root->addSubview(viewColContainer);
    colLayouts = ui::make<LayoutCollectionViewWithAnimation>(ui::Rect(0, 0, width, stripHeight()));
    colLayouts->setBackgroundColor(platform::graphics::Color::white());
    colLayouts->accessibilityIdentifier = "colLayouts";
    colLayouts->autoresizingMask = ui::FlexibleWidth;
    viewColContainer->addSubview(colLayouts);
    imgViewIcon = ui::ImageView::create();
    imgViewIcon->setImage(ImageEffects::vrn_imageWithName(kIconImageName, fnd::Bundle::main()));
    imgViewIcon->contentMode = ui::ContentMode::ScaleAspectFit;
    imgViewIcon->accessibilityIdentifier = "imgViewIcon";
    viewColContainer->addSubview(imgViewIcon);

    // The button belongs to this screen, so a strong capture in its handler would keep the screen
    // alive in a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    btnBack = ui::Button::create();
    btnBack->setTitle("Back");
    btnBack->setTitleColor(platform::graphics::Color::black());
    btnBack->accessibilityIdentifier = "btnBackPressed";
    btnBack->addTarget(
        [weakSelf](ui::Control&) {
            if (auto s = std::dynamic_pointer_cast<COLPickerController>(weakSelf.lock())) s->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(btnBack);

    // The shift is a transform and not part of the frames, so layout can go on counting from y =
    // 0. With a notch the bar appears at 44 to 88 and the strip begins at 88.
    if (DeviceDetector::hasNotch()) {
        viewTopBar->setTransform(platform::graphics::AffineTransform::translation(0, 44));
        viewColContainer->setTransform(platform::graphics::AffineTransform::translation(0, 44));
    }
    embedPicker();
    dataController = COLDataController::shared();
    colLayouts->setLayoutCollectionDelegate(
        std::static_pointer_cast<COLPickerController>(shared_from_this()));
    colLayTemp = dataController->getCollageLayoutTemplates();
    // The document is shared and may already hold photos when this screen loads, so the first
    // state comes from its count, without a fade.
    showAppIcon(dataController->getMediaPropertyCount() == 0, false);
    EventTracker::tagEvent(AnalyticsEvent::kPickerScreen,
                           fnd::Dictionary{{RoutingKey::kType, newProjectTypeName(NewProjectType::Collage)}});
}

void COLPickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Turns cell animation off for a return to this screen; the next photo change sets the flag
    // anew.
    if (colLayouts) colLayouts->boolShouldAnimateCell = false;
}

// Keeps the containment order of view controllers: add the child, add its view, then call
// didMoveToParentViewController. If no picker is created the method stops, which is why other
// methods test pickerController before using it.
void COLPickerController::embedPicker() {
    auto self = std::static_pointer_cast<COLPickerController>(shared_from_this());
    pickerController = mediapicker::VRNMediaPickerController::mediaPickerController(
        1, std::static_pointer_cast<mediapicker::VRNMediaPickerControllerDelegate>(self));
    if (!pickerController) return;
    pickerController->setCollageDelegate(std::static_pointer_cast<mediapicker::CollagePickerDelegate>(self));
    pickerController->setIImageLimit(kPickerImageLimit);
    // Adds up the strip, the bar, a fixed 84 and the notch shift, which the strip's height does
    // not contain. A strip of 120 on a notched device gives 120 + 44 + 84 + 44 = 292.
    pickerController->setTopBarHeight(viewColContainer->frame().height() + kTopBarHeight + 84 +
                                      topBarInset());
    pickerController->setImageSize({kPickerImageSide, kPickerImageSide});
    pickerController->setPickerType(1);
    addChildViewController(pickerController);
    pickerController->view()->setFrame(view()->bounds());
    pickerController->view()->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    view()->addSubview(pickerController->view());
    // The picker's view fills the screen and was added last, so without this it would cover the
    // bar and the strip.
    view()->sendSubviewToBack(pickerController->view());
    pickerController->didMoveToParentViewController(this);
}

void COLPickerController::showingLimitationAlert(bool showing) {
    // Remembered because showAppIcon also sets the title's alpha and must not bring the title back
    // while the banner shows.
    showingAlert = showing;
    // The picker lies behind this screen's opaque bar and layout list, so its limit banner is
    // lifted into this view, in front of them; the picker fills this view, so the banner's
    // frame means the same here.
    if (showing && pickerController)
        if (auto banner = pickerController->viewPhotoLimitationWarning) {
            // Convert before addSubview: the move changes the superview in which the old frame is
            // measured.
            banner->setFrame(banner->superview()
                                 ? banner->superview()->convertRectTo(banner->frame(), view().get())
                                 : banner->frame());
            view()->addSubview(banner);
        }
    auto title = lblTitle;
    ui::View::animateWithDuration(0.3, [title, showing] { title->setAlpha(showing ? 0 : 1); });
}

void COLPickerController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    // Bounds and centre are set instead of the frame, because a frame is not reliable while the
    // notch translation is applied. The centres are those of the unshifted positions.
    viewTopBar->setBounds({0, 0, b.size.width, kTopBarHeight});
    viewTopBar->setCenter({b.size.width / 2, kTopBarHeight / 2});
    // Equal margins of 80 keep the title centred and clear of the Back button, which ends at 12 +
    // 64 = 76.
    lblTitle->setFrame({{80, 0}, {b.size.width - 160, kTopBarHeight}});
    viewColContainer->setBounds({0, 0, b.size.width, stripHeight()});
    viewColContainer->setCenter({b.size.width / 2, kTopBarHeight + stripHeight() / 2});
    colLayouts->setFrame({0, 0, b.size.width, stripHeight()});
    // Leaves 15 above and below: a strip of 120 gives an icon of 90 at y = 15.
    const double icon = stripHeight() - 30;
    imgViewIcon->setFrame({(b.size.width - icon) / 2, 15, icon, icon});
    btnBack->setFrame({{12, 4}, {64, 36}});
}

// Icon and list occupy the same area, so one is faded out whenever the other is shown. The title
// gets alpha 1 here only when the list shows and no limit banner is up.
void COLPickerController::showAppIcon(bool show, bool animate) {
    auto icon = imgViewIcon;
    auto list = colLayouts;
    auto title = lblTitle;
    const double titleAlpha = show ? 0 : (showingAlert ? 0 : 1);
    auto apply = [icon, list, title, show, titleAlpha] {
        icon->setAlpha(show ? 1 : 0);
        list->setAlpha(show ? 0 : 1);
        title->setAlpha(titleAlpha);
    };
    if (animate)
        ui::View::animateWithDuration(0.3, apply);
    else
        apply();
}

// Call this after the media list has changed. The layout type and the animation flag must be set
// before reloadData, so that the reload already works with them; three photos, for example, pass 3
// as the type.
void COLPickerController::updateViewsOnImageSelectionDeselection(bool willAnimate) {
    const auto count = dataController->getMediaPropertyCount();
    showAppIcon(count == 0, true);
    dataController->setSelectedLayoutType(count);
    colLayouts->boolShouldAnimateCell = willAnimate;
    colLayouts->reloadData();
}

void COLPickerController::addImageWithDegradedImage(const platform::graphics::ImagePtr& image,
                                                    const std::string& identifier) {
    EventTracker::tagEvent(AnalyticsEvent::kPhotoSelected,
                           fnd::Dictionary{{RoutingKey::kType, newProjectTypeName(NewProjectType::Collage)}});
    dataController->addImagePropertyWithURL(identifier, image);
    updateViewsOnImageSelectionDeselection(true);
}

void COLPickerController::updateImagWithFullResImage(const platform::graphics::ImagePtr& image,
                                                     const std::string& identifier) {
    const auto index = dataController->orederOFMediaPropertForUrl(identifier);
    // With no entry under this identifier, no preview was added before, so the image is treated as
    // a new pick, with its event and animation.
    if (index == -1) {
        addImageWithDegradedImage(image, identifier);
        return;
    }
    // The index found above is handed on so that the full image takes the preview's place. The
    // number of photos is unchanged, hence the reload without animation.
    dataController->replaceImagePropertyWithUrl(identifier, image, index);
    updateViewsOnImageSelectionDeselection(false);
    dataController->updateCellsImage(index);
}

void COLPickerController::removeImageForIdentifier(const std::string& identifier) {
    dataController->removeImagePropertyWithURL(identifier);
    updateViewsOnImageSelectionDeselection(true);
}

// The media list lives in the shared data controller and would outlast this screen, so leaving
// empties it. The refresh comes after that, to see a count of zero.
void COLPickerController::btnBackPressed() {
    if (pickerController) pickerController->clearSelections();
    if (dataController) {
        dataController->removeAllMediaProperty();
        updateViewsOnImageSelectionDeselection(false);
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

void COLPickerController::selectedLayoutIndex(std::int64_t position) {
    showTransitionInterstitialNewProjectStarted(position);
}

void COLPickerController::showTransitionInterstitialNewProjectStarted(std::int64_t position) {
    if (!RemoteConfigManager::sharedInstance().shouldShowFullScreenAdForPlacement(2)) {
        startProjectForIndex(position);
        return;
    }
    const std::string unit =
        platform::services::BuildSettings::shared()
            .value(platform::services::BuildSettings::kInterstitialAdUnitIDs)["NewProjectStarted"]
            .toString();
    // The screen may go away while the ad is up; the weak reference allows that, and then no
    // project starts.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // Whatever the ad did, the project starts.
    InterstitialManager::sharedInstance().showPreloadedInterstitialForAdUnitID(unit, [weak, position](bool) {
        if (auto s = std::dynamic_pointer_cast<COLPickerController>(weak.lock()))
            s->startProjectForIndex(position);
    });
}

// Leaves the media list alone, because the editor works from the same list. Without a router only
// the picker's marks are cleared.
void COLPickerController::startProjectForIndex(std::int64_t position) {
    if (pickerController) pickerController->clearSelections();
    if (!m_router) return;
    auto info = RoutingInfo::create();
    info->setIndex(position);
    // A list may have no cell for an index that is scrolled out of sight. The project then still
    // starts, only without a preview image.
    auto cell = std::dynamic_pointer_cast<LayoutCollectionViewCell>(
        colLayouts->cellForItemAtIndexPath(ui::IndexPath(0, static_cast<int>(position))));
    if (cell && cell->viewLayout)
        if (auto snapshot = ViewEffects::vrn_snapshotView(*cell->viewLayout)) info->setMediaImage(snapshot);
    m_router->routingViewController(shared_from_this(), info);
}

std::shared_ptr<LayoutCollectionViewCell> COLPickerController::selectedListCell() const {
    if (!colLayouts) return nullptr;
    const auto selected = colLayouts->indexPathsForSelectedItems();
    if (selected.empty()) return nullptr;
    return std::dynamic_pointer_cast<LayoutCollectionViewCell>(
        colLayouts->cellForItemAtIndexPath(selected.back()));
}

// Returns null when no selected cell can be found. The rectangle is converted to this screen's
// coordinates, since the cell lies inside a scrolling list.
std::shared_ptr<TransitioningProperty> COLPickerController::getToTransitionView() {
    auto cell = selectedListCell();
    if (!cell) return nullptr;
    const auto rect = cell->viewLayout->convertRectTo(cell->viewLayout->bounds(), view().get());
    return TransitioningProperty::create(ViewEffects::vrn_snapshotView(*cell), rect, cell);
}
// Both directions of the zoom meet at the same cell, so this and the two "To" actions below reuse
// one implementation.
std::shared_ptr<TransitioningProperty> COLPickerController::getFromTransitionView() {
    return getToTransitionView();
}
// Hides the real cell while its snapshot moves, so the layout is not seen twice. The cell is
// looked up again to show it, so the selection must not change in between.
void COLPickerController::actionBeforeFromTransition() {
    if (auto c = selectedListCell()) c->setHidden(true);
}
void COLPickerController::actionAfterFromTransition() {
    if (auto c = selectedListCell()) c->setHidden(false);
}
void COLPickerController::actionBeforeToTransition() {
    actionBeforeFromTransition();
}
void COLPickerController::actionAfterToTransition() {
    actionAfterFromTransition();
}

} // namespace tintora
