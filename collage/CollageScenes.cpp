#include "collage/CollageScenes.h"

#include "collage/COLPickerController.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

using namespace platform::ui;

void CollageScenes::registerAll() {
    // One scene for phone and pad.
    Storyboard::registerScene(COLPickerController::kStoryboardName, COLPickerController::kSceneIdentifier,
                              [] { return make<COLPickerController>(); });
}

} // namespace tintora
