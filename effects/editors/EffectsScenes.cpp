/*
 * Registers the effect editors' scenes with the storyboard registry, each as a factory that makes
 * a new controller. Code that opens an editor then asks for it by storyboard name and identifier,
 * so registration has to come before the first such request.
 */
#include "effects/editors/EffectsScenes.h"

#include "effects/editors/BackgroundBlurEditingVC.h"
#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/MaskEditingVC.h"
#include "effects/editors/PhotoPopViewController.h"
#include "effects/editors/SplitColorVC.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

using namespace platform::ui;

void EffectsScenes::registerAll() {
    // One scene serves phone and pad for each effect editor.
    Storyboard::registerScene(SplitColorVC::kStoryboardName, SplitColorVC::kSceneIdentifier,
                              [] { return make<SplitColorVC>(); });
    Storyboard::registerScene(BackgroundBlurEditingVC::kStoryboardName,
                              BackgroundBlurEditingVC::kSceneIdentifier,
                              [] { return make<BackgroundBlurEditingVC>(); });
    // The overlays are loaded inside the factory, so whoever receives this controller finds its
    // overlay list already filled.
    Storyboard::registerScene(DoubleExpoVC::kStoryboardName, DoubleExpoVC::kSceneIdentifier, [] {
        auto vc = make<DoubleExpoVC>();
        vc->loadPackagedOverlays();
        return vc;
    });
    Storyboard::registerScene(PhotoPopViewController::kStoryboardName,
                              PhotoPopViewController::kSceneIdentifier,
                              [] { return make<PhotoPopViewController>(); });
    // The mask editor registers itself; `EffectEditorKit::presentMaskEditor` looks its scene up
    // and returns null if it is not found.
    MaskEditingVC::registerScene();
}

} // namespace tintora
