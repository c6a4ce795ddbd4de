#include "collage/CollageScenes.h"

#include "collage/COLEditingViewController.h"
#include "collage/COLPickerController.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

using namespace platform::ui;

void CollageScenes::registerAll() {
    Storyboard::registerScene(COLPickerController::kStoryboardName, COLPickerController::kSceneIdentifier,
                              [] { return make<COLPickerController>(); });
    Storyboard::registerScene(COLEditingViewController::kStoryboardName,
                              COLEditingViewController::kSceneIdentifier,
                              [] { return make<COLEditingViewController>(); });
    // The pad scene is the same screen; its geometry follows the screen size.
    Storyboard::registerScene(COLEditingViewController::kStoryboardName,
                              COLEditingViewController::kSceneIdentifierPad,
                              [] { return make<COLEditingViewController>(); });
}

} // namespace tintora
