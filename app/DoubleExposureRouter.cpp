/*
 * Builds the double-exposure editor from the photo, its mask and a starting overlay.
 * prepareInBackground reads the overlay's picture, finishPreparation makes a model of it, and
 * makeEditor uses both. What was not prepared is made on the spot.
 */
#include "app/DoubleExposureRouter.h"

#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/OverlayCollectionView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "routing/AppStoryboard.h"

#include <utility>

namespace tintora {

platform::graphics::ImagePtr
DoubleExposureRouter::editorPhoto(const platform::graphics::ImagePtr& image) const {
    return DoubleExpoModel::normalised(image);
}

void DoubleExposureRouter::loadOverlayStripAhead() {
    // The editor's strip spans the screen's width.
    OverlayCollectionView::loadFirstRemotePictures(platform::ui::Screen::main().bounds().width());
}

// Reads the picture only; its model waits for finishPreparation, which must therefore run
// afterwards. With too few packaged overlays nothing is read.
void DoubleExposureRouter::prepareInBackground() {
    const auto paths = DoubleExpoVC::packagedOverlayPaths();
    if (static_cast<std::size_t>(kStartOverlayIndex) < paths.size())
        m_startOverlay = DoubleExpoVC::readOverlay(paths[static_cast<std::size_t>(kStartOverlayIndex)]);
}

void DoubleExposureRouter::finishPreparation() {
    m_startOverlayModel = m_startOverlay ? ImageModel::create(m_startOverlay) : nullptr;
}

platform::ui::ViewControllerPtr DoubleExposureRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                                 const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(DoubleExpoVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(
        board.viewControllerByStoryboardID(DoubleExpoVC::kSceneIdentifier));
    if (!editor) return nullptr;
    // Must come before selectedOverlay, which is asked for the picture next. An editor starting at
    // another index does not get it.
    if (editor->selectedOverlayImageIndex == kStartOverlayIndex)
        editor->setOverlayPicture(kStartOverlayIndex, std::move(m_startOverlay));
    auto overlay = editor->selectedOverlay();
    if (!overlay || !overlay->image) {
        platform::foundation::log::error("DoubleExposureRouter: no overlay at the selected index");
        return nullptr;
    }
    auto prepared = takePreparedPhoto();
    // The starting overlay's model made beforehand, when the editor starts with that picture.
    auto overlayModel = std::exchange(m_startOverlayModel, nullptr);
    // Compares the picture objects, not their contents: a model made from another object is
    // dropped and a new one is made from the selected overlay.
    if (!overlayModel || overlayModel->image != overlay->image)
        overlayModel = ImageModel::create(DoubleExpoModel::normalised(overlay->image));
    // Same normalised form as editorPhoto returns, so both routes give the editor the same kind of
    // photo.
    if (!prepared) prepared = ImageModel::create(DoubleExpoModel::normalised(image));
    editor->projectModel = std::make_shared<DoubleExpoModel>(prepared, mask, overlayModel);
    return editor;
}

} // namespace tintora
