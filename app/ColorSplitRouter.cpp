#include "app/ColorSplitRouter.h"

#include "effects/editors/SplitColorVC.h"
#include "routing/AppStoryboard.h"

namespace tintora {

platform::ui::ViewControllerPtr ColorSplitRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                             const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(SplitColorVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<SplitColorVC>(
        board.viewControllerByStoryboardID(SplitColorVC::kSceneIdentifier));
    if (!editor) return nullptr;
    editor->projectModel = std::make_shared<SplitColorProjectModel>(image, mask);
    return editor;
}

} // namespace tintora
