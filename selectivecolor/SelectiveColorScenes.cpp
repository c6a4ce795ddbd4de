#include "selectivecolor/SelectiveColorScenes.h"

#include "platform/ui/Storyboard.h"
#include "selectivecolor/TNEditingViewController.h"

namespace tintora {

using namespace platform::ui;

void SelectiveColorScenes::registerAll() {
    // One screen class serves both scenes; the layout adapts to the device itself.
    for (const char* scene :
         {TNEditingViewController::kSceneIdentifier, TNEditingViewController::kSceneIdentifierPad}) {
        Storyboard::registerScene(TNEditingViewController::kStoryboardName, scene,
                                  [] { return make<TNEditingViewController>(); });
    }
}

} // namespace tintora
