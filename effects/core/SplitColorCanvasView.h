#pragma once
// The split-colour editor's zoomable frame: fits the photo into the screen, hosts the split
// canvas and keeps it rendering at display rate through its refresh manager until 1.0 s
// after the last change; comparing shows the plain photo.

#include "effects/core/RefreshManager.h"
#include "effects/core/SplitColorMetalCanvasView.h"
#include "effects/core/SplitColorProjectModel.h"
#include "effects/core/VRNCanvasContainerView.h"

namespace tintora {

class SplitColorCanvasView : public VRNCanvasContainerView, public RefreshManagerDelegate {
public:
    static constexpr double kRefreshDuration = 1.0;
    using VRNCanvasContainerView::VRNCanvasContainerView;
    std::string className() const override { return "SplitColorCanvasView"; }

    std::shared_ptr<SplitColorMetalCanvasView> splitColorMetalCanvasView;
    std::shared_ptr<SplitColorProjectModel> projectModel;
    std::shared_ptr<RefreshManager> refreshManager;

    void setupCanvas() override;
    platform::graphics::ImagePtr originalImage() override;
    // Frames while values change are previews; the one after they stop is full size.
    void refreshManagerDidFire(double framesPerSecond) override;
    void refreshManagerDidStop() override;
    // The change is shown: the refresh manager runs (again) for its duration.
    void refresh();
};

} // namespace tintora
