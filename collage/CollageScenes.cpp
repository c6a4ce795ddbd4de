#include "collage/CollageScenes.h"

#include "collage/COLEditingViewController.h"
#include "collage/COLPickerController.h"
#include "collage/COLResizeableViewController.h"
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
    // The plain grid screen: no screen opens it, yet its scene is there for whoever presents it.
    Storyboard::registerScene(COLResizeableViewController::kStoryboardName,
                              COLResizeableViewController::kSceneIdentifier,
                              [] { return make<COLResizeableViewController>(); });
}

} // namespace tintora
