/*
 * Builds the background-blur editor from its storyboard and gives it a project model made from the
 * photo and mask. The caller gets null if either the editor or the model cannot be made, so a
 * returned editor always has its model set.
 */
#include "app/BackgroundBlurRouter.h"

#include "effects/editors/BackgroundBlurEditingVC.h"
#include "platform/foundation/Log.h"
#include "routing/AppStoryboard.h"

namespace tintora {

platform::ui::ViewControllerPtr BackgroundBlurRouter::makeEditor(const platform::graphics::ImagePtr& image,
                                                                 const platform::graphics::ImagePtr& mask) {
    auto& board = AppStoryboard::storyboard(std::string(BackgroundBlurEditingVC::kStoryboardName));
    auto editor = std::dynamic_pointer_cast<BackgroundBlurEditingVC>(
        board.viewControllerByStoryboardID(BackgroundBlurEditingVC::kSceneIdentifier));
    if (!editor) return nullptr;
    // A prepared photo takes precedence over `image`, which is only the fallback. It is taken
    // after the editor check, so a missing editor leaves it untouched.
    auto prepared = takePreparedPhoto();
    auto model = prepared ? BackgroundBlurProjectModel::create(prepared, mask)
                          : BackgroundBlurProjectModel::create(image, mask);
    if (!model) {
        // Without textures the editor has nothing to draw.
        platform::foundation::log::error("BackgroundBlurRouter: cannot prepare the photo for the editor");
        return nullptr;
    }
    editor->projectModel = model;
    return editor;
}

} // namespace tintora
