#pragma once
// The background-blur editor's zoomable frame: fits the photo into the screen, hosts the blur
// canvas and renders it again on `refresh()`; comparing shows the plain photo.

#include "effects/core/BackgroundBlurMetalCanvasView.h"
#include "effects/core/BackgroundBlurProjectModel.h"
#include "effects/core/VRNCanvasContainerView.h"

namespace tintora {

class BackgroundBlurCanvasContainerView : public VRNCanvasContainerView {
public:
    using VRNCanvasContainerView::VRNCanvasContainerView;
    std::string className() const override { return "BackgroundBlurCanvasContainerView"; }

    std::shared_ptr<BackgroundBlurMetalCanvasView> drawingCanvas;
    std::shared_ptr<BackgroundBlurProjectModel> projectModel;

    void setupCanvas() override;
    platform::graphics::ImagePtr originalImage() override;
    // Blur, compose and present again with the model's current values, at the size the
    // screen shows (a preview while the canvas is shown smaller than the photo).
    void refresh();
    // The full-size picture brought up to date after a run of previews.
    void finishRefresh();
    // A settled zoom shows the full picture at the newly shown size.
    void scrollViewDidEndZooming(platform::ui::ScrollView* sv, platform::ui::View* view,
                                 double scale) override;
};

} // namespace tintora
