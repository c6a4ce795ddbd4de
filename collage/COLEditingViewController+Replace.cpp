// Replacing the selected photo of the collage through the embedded media picker: the
// canvas shrinks above the picker while it is open, the first (degraded) image replaces
// the selected cell's photo and the full image then every cell that holds that photo.

#include "collage/COLEditingViewController.h"

#include "collage/CollageEditorGeometry.h"
#include "device/DeviceDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

namespace tintora {

namespace ui = platform::ui;
namespace flog = platform::foundation::log;

// Creates the picker once and leaves it loaded but hidden, so that btnReplacePressed() only has to
// show it. If no picker can be made, that button does nothing.
void COLEditingViewController::embedReplacePicker() {
    auto self = selfPtr();
    pickerController = mediapicker::VRNMediaPickerController::mediaPickerController(
        1, std::static_pointer_cast<mediapicker::VRNMediaPickerControllerDelegate>(self));
    if (!pickerController) return;
    // showReplacePicker() sizes the shrunk canvas from the same geometry, so the picker's top bar
    // and the canvas above it have to be changed together.
    const auto geometry =
        collagegeometry::replaceGeometry(ui::Screen::main().bounds().size.width, DeviceDetector::hasNotch());
    pickerController->setCollageDelegate(std::static_pointer_cast<mediapicker::CollagePickerDelegate>(self));
    pickerController->setIImageLimit(9);
    pickerController->setTopBarHeight(geometry.pickerTopHeight);
    pickerController->setImageSize({1024, 1024});
    pickerController->setPickerType(2);
    // Child controller first, then its view, then didMoveToParentViewController(): containment
    // expects this order.
    addChildViewController(pickerController);
    pickerController->view()->setFrame(view()->bounds());
    pickerController->view()->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    view()->addSubview(pickerController->view());
    pickerController->didMoveToParentViewController(this);
    COLViewBorder::show(false, pickerController->view(), false);
}

void COLEditingViewController::btnReplacePressed() {
    const auto index = m_dataController->getSelectedMediaPropertyIndex();
    auto media = m_dataController->getMediaPropertyByIndex(index);
    if (index < 0 || !media || !pickerController) return;
    // Marks the photo the cell holds now, before the picker comes into view.
    pickerController->selectItem(media->url);
    showReplacePicker(true);
    COLViewBorder::show(true, pickerController->view(), true);
    scrollToMiddle(btnReplace);
}

// Opens or closes replace mode. The flags and cell scrolling switch at once in both directions;
// only the canvas movement is animated.
void COLEditingViewController::showReplacePicker(bool show) {
    auto container = viewContainerShadow;
    auto banner = admanager ? admanager->bannerView() : nullptr;
    if (show) {
        m_replaceMode = true;
        m_dataController->boolIsImageReplaceScreenActive = true;
        m_dataController->disableCollageScrollAndBorderEdge();
        view()->bringSubviewToFront(container);
        if (pickerController) view()->bringSubviewToFront(pickerController->view());
        // The last call decides the order: the canvas ends up in front, with the picker directly
        // below it.
        view()->bringSubviewToFront(container);
        // Must be read before the animation moves the container, since closing puts it back at
        // this point.
        m_centerOfLayoutContainer = container->center();
        if (banner) banner->setHidden(true);
        const auto g = collagegeometry::replaceGeometry(ui::Screen::main().bounds().size.width,
                                                        DeviceDetector::hasNotch());
        // Each axis gets its own factor, so both sides end at shrunkSide: 150 over a width of 375
        // gives 0.4. The lower limit of 1 avoids a division by zero while the container has no
        // size.
        const double sx = g.shrunkSide / std::max(1.0, container->bounds().size.width);
        const double sy = g.shrunkSide / std::max(1.0, container->bounds().size.height);
        const ui::Point centre{m_centerOfLayoutContainer.x, g.shrunkCentreY};
        ui::View::animateWithDuration(0.3, [container, sx, sy, centre] {
            container->setTransform(platform::graphics::AffineTransform::scale(sx, sy));
            container->setCenter(centre);
        });
        return;
    }
    m_replaceMode = false;
    const auto centre = m_centerOfLayoutContainer;
    ui::View::animateWithDuration(
        0.3,
        [container, centre] {
            container->setTransform(platform::graphics::AffineTransform::identity());
            container->setCenter(centre);
        },
        [banner](bool) {
            // Runs when the animation ends, so the banner returns only after the canvas is back in
            // place. Without a banner there is nothing to do.
            if (!banner) return;
            banner->setHidden(false);
            if (auto parent = banner->superview()) parent->bringSubviewToFront(banner);
        });
    m_dataController->boolIsImageReplaceScreenActive = false;
    m_dataController->enableCollageScrollAndBorderEdge();
}

// Replaces the selected photo only. The identifier becomes that photo's url, which is how
// updateImagWithFullResImage() finds it later. Without a selection or an image nothing changes.
void COLEditingViewController::addImageWithDegradedImage(const platform::graphics::ImagePtr& image,
                                                         const std::string& identifier) {
    const auto index = m_dataController->getSelectedMediaPropertyIndex();
    if (index < 0 || !image) return;
    // The document takes the photo before the cell is refreshed, because the refresh passes only
    // an index and no image.
    m_dataController->replaceImagePropertyWithUrl(identifier, image, index);
    m_dataController->updateCellsImage(index);
    if (pickerController) pickerController->selectItem(identifier);
}

// Matches by url, not by selection: with urls a, b, a and identifier a, photos 0 and 2 both get
// the full image. If the photo was replaced by another in the meantime, nothing matches and no
// cell changes. With no selection at all the image is dropped.
void COLEditingViewController::updateImagWithFullResImage(const platform::graphics::ImagePtr& image,
                                                          const std::string& identifier) {
    if (m_dataController->getSelectedMediaPropertyIndex() < 0 || !image) return;
    // The positions are collected first because all refers to the document's own list, which the
    // replacements below write to.
    std::vector<std::int32_t> positions;
    const auto& all = m_dataController->getAllImageProperty();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] && all[i]->url == identifier) positions.push_back(static_cast<std::int32_t>(i));
    flog::debug(flog::format("COunt : image %ld", static_cast<long>(positions.size())));
    for (auto i : positions) {
        m_dataController->replaceImagePropertyWithUrl(identifier, image, i);
        m_dataController->updateCellsImage(i);
    }
    // Reloaded once after all the cells, and also when no photo matched.
    layoutCollection->reloadData();
}

void COLEditingViewController::removeImageForIdentifier(const std::string&) {
    // A photo that left the library while the picker reloads: the cell keeps the photo it
    // shows (it is the user's collage, and Save stores what is on screen).
}

void COLEditingViewController::dismissMediaPicker(mediapicker::VRNMediaPickerController*) {
    // Comes before the picker check, so that replace mode ends and scrolling returns even without
    // a picker.
    showReplacePicker(false);
    if (!pickerController) return;
    COLViewBorder::show(false, pickerController->view(), true);
    // Leaves no old mark behind; btnReplacePressed() selects the current photo again at the next
    // opening.
    pickerController->clearSelections();
}

} // namespace tintora
