/*
 * Registers a factory for each crop and photo editor scene under its storyboard name and scene
 * identifier, then hands over to the text scenes' own registration. Nothing is built here: a
 * controller is made when its factory runs.
 */
#include "photoeditor/PhotoEditorScenes.h"

#include "photoeditor/CropViewController.h"
#include "photoeditor/PhotoEditViewController.h"
#include "platform/ui/Storyboard.h"
#include "text/TextInputViewController.h"

namespace tintora {

using namespace platform::ui;

void PhotoEditorScenes::registerAll() {
    // One class serves the phone and the pad scene of each screen; the layout adapts.
    for (const char* scene : {CropViewController::kSceneIdentifier, CropViewController::kSceneIdentifierPad})
        Storyboard::registerScene(CropViewController::kStoryboardName, scene,
                                  [] { return make<CropViewController>(); });
    // The factory captures nothing, and each run makes a new controller.
    for (const char* scene :
         {PhotoEditViewController::kSceneIdentifier, PhotoEditViewController::kSceneIdentifierPad})
        Storyboard::registerScene(PhotoEditViewController::kStoryboardName, scene,
                                  [] { return make<PhotoEditViewController>(); });
    TextScenes::registerAll();
}

} // namespace tintora
