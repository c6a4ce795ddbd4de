#pragma once
// The pop-effect editor's zoomable frame: fits the model's photo into the screen and hosts
// the pop canvas; comparing shows the plain photo.

#include "effects/core/PhotoPopMetalCanvas.h"
#include "effects/core/PhotoPopProjectModel.h"
#include "effects/core/VRNCanvasContainerView.h"

namespace tintora {

class PhotoPopCanvasView : public VRNCanvasContainerView {
public:
    using VRNCanvasContainerView::VRNCanvasContainerView;
    std::string className() const override { return "PhotoPopCanvasView"; }

    std::shared_ptr<PhotoPopMetalCanvas> photoPopMetalCanvas;
    std::shared_ptr<PhotoPopProjectModel> projectModel;

    void setupCanvas() override;
    platform::graphics::ImagePtr originalImage() override;
};

} // namespace tintora
