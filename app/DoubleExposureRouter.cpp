#include "app/DoubleExposureRouter.h"

#include "effects/editors/DoubleExpoVC.h"
#include "platform/foundation/Log.h"
#include "routing/AppStoryboard.h"

namespace tintora {

platform::ui::ViewControllerPtr DoubleExposureRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                                 const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(DoubleExpoVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(
        board.viewControllerByStoryboardID(DoubleExpoVC::kSceneIdentifier));
    if (!editor) return nullptr;
    auto overlay = editor->selectedOverlay();
    if (!overlay || !overlay->image) {
        platform::foundation::log::error("DoubleExposureRouter: no overlay at the selected index");
        return nullptr;
    }
    editor->projectModel = std::make_shared<DoubleExpoModel>(image, mask, overlay->image);
    return editor;
}

} // namespace tintora
