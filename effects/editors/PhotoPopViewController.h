#pragma once
// The pop-effect editor: for now the screen shows the photo it was opened with; the canvas and its
// tools join it later.

#include "effects/editors/EffectEditorViewController.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace tintora {

class PhotoPopViewController : public EffectEditorViewController {
public:
    static constexpr const char* kStoryboardName = "PhotoPopViewController";
    static constexpr const char* kSceneIdentifier = "PhotoPopViewController";
    std::string className() const override { return "PhotoPopViewController"; }

    platform::graphics::ImagePtr image;

protected:
    platform::graphics::ImagePtr displayedImage() const override { return image; }
};

} // namespace tintora
