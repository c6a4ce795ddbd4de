/*
 * Loads the split-colour editor from its storyboard and gives it a project model made from the
 * photo and its mask. The result is null when either the screen or the model cannot be made.
 */
#include "app/ColorSplitRouter.h"

#include "effects/editors/SplitColorVC.h"
#include "platform/foundation/Log.h"
#include "routing/AppStoryboard.h"

namespace tintora {

platform::ui::ViewControllerPtr ColorSplitRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                             const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(SplitColorVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<SplitColorVC>(
        board.viewControllerByStoryboardID(SplitColorVC::kSceneIdentifier));
    if (!editor) return nullptr;
    // A photo prepared earlier wins over `image`, which is used only when there is none; the mask
    // goes into the model either way.
    auto prepared = takePreparedPhoto();
    auto model = prepared ? SplitColorProjectModel::create(prepared, mask)
                          : SplitColorProjectModel::create(image, mask);
    if (!model) {
        // Without textures the editor has nothing to draw.
        platform::foundation::log::error("ColorSplitRouter: cannot prepare the photo for the editor");
        return nullptr;
    }
    editor->projectModel = model;
    return editor;
}

} // namespace tintora
