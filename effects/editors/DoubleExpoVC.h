#pragma once
// The double-exposure editor: for now the screen shows the photo it was opened with; the
// canvas and its tools join it later. Made from its storyboard, it loads the packaged
// overlays "image_1.jpg" … "image_25.jpg" (those that exist, in order) and selects the
// entry at index 1.

#include "effects/DoubleExpoModel.h"
#include "effects/ImageModel.h"
#include "effects/editors/EffectEditorViewController.h"

#include <memory>
#include <vector>

namespace tintora {

class DoubleExpoVC : public EffectEditorViewController {
public:
    static constexpr const char* kStoryboardName = "DoubleExposure";
    static constexpr const char* kSceneIdentifier = "DoubleExpoVC";
    static constexpr int kPackagedOverlayCount = 25;
    std::string className() const override { return "DoubleExpoVC"; }

    std::shared_ptr<DoubleExpoModel> projectModel;
    std::vector<std::shared_ptr<ImageModel>> overlayImages;
    long selectedOverlayImageIndex = 1;

    void loadPackagedOverlays();
    // The overlay at `selectedOverlayImageIndex`; nullptr when the list has no such entry.
    std::shared_ptr<ImageModel> selectedOverlay() const;

protected:
    platform::graphics::ImagePtr displayedImage() const override {
        return projectModel ? projectModel->originalImage : nullptr;
    }
};

} // namespace tintora
