#pragma once
// The background-blur editor: for now the screen shows the photo it was opened with; the canvas and its
// tools join it later.

#include "effects/BackgroundBlurProjectModel.h"
#include "effects/editors/EffectEditorViewController.h"

#include <memory>

namespace tintora {

class BackgroundBlurEditingVC : public EffectEditorViewController {
public:
    static constexpr const char* kStoryboardName = "BackgroundBlur";
    static constexpr const char* kSceneIdentifier = "BackgroundBlurEditingViewController";
    std::string className() const override { return "BackgroundBlurEditingVC"; }

    std::shared_ptr<BackgroundBlurProjectModel> projectModel;

protected:
    platform::graphics::ImagePtr displayedImage() const override {
        return projectModel && projectModel->originalImageModel ? projectModel->originalImageModel->image
                                                                : nullptr;
    }
};

} // namespace tintora
