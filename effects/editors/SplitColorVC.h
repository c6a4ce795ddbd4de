#pragma once
// The split-colour editor: for now the screen shows the photo it was opened with; the canvas and its
// tools join it later.

#include "effects/SplitColorProjectModel.h"
#include "effects/editors/EffectEditorViewController.h"

#include <memory>

namespace tintora {

class SplitColorVC : public EffectEditorViewController {
public:
    static constexpr const char* kStoryboardName = "SplitColor";
    static constexpr const char* kSceneIdentifier = "SplitColorVC";
    std::string className() const override { return "SplitColorVC"; }

    std::shared_ptr<SplitColorProjectModel> projectModel;

protected:
    platform::graphics::ImagePtr displayedImage() const override {
        return projectModel && projectModel->originalImageModel ? projectModel->originalImageModel->image
                                                                : nullptr;
    }
};

} // namespace tintora
