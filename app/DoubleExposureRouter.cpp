#include "app/DoubleExposureRouter.h"

#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/OverlayCollectionView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "routing/AppStoryboard.h"

namespace tintora {

platform::graphics::ImagePtr
DoubleExposureRouter::editorPhoto(const platform::graphics::ImagePtr& image) const {
    return DoubleExpoModel::normalised(image);
}

void DoubleExposureRouter::loadOverlayStripAhead() {
    // The editor's strip spans the screen's width.
    OverlayCollectionView::loadFirstRemotePictures(platform::ui::Screen::main().bounds().width());
}

void DoubleExposureRouter::prepareInBackground() {
    const auto paths = DoubleExpoVC::packagedOverlayPaths();
    if (static_cast<std::size_t>(kStartOverlayIndex) < paths.size())
        m_startOverlay = DoubleExpoVC::readOverlay(paths[static_cast<std::size_t>(kStartOverlayIndex)]);
}

platform::ui::ViewControllerPtr DoubleExposureRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                                 const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(DoubleExpoVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(
        board.viewControllerByStoryboardID(DoubleExpoVC::kSceneIdentifier));
    if (!editor) return nullptr;
    if (editor->selectedOverlayImageIndex == kStartOverlayIndex)
        editor->setOverlayPicture(kStartOverlayIndex, std::move(m_startOverlay));
    auto overlay = editor->selectedOverlay();
    if (!overlay || !overlay->image) {
        platform::foundation::log::error("DoubleExposureRouter: no overlay at the selected index");
        return nullptr;
    }
    auto prepared = takePreparedPhoto();
    editor->projectModel = prepared ? std::make_shared<DoubleExpoModel>(prepared, mask, overlay->image)
                                    : std::make_shared<DoubleExpoModel>(image, mask, overlay->image);
    return editor;
}

} // namespace tintora
