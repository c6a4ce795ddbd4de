#pragma once
// The zoomable frame of the double-exposure editor: the canvas (faded in over 1.5 s from the
// plain photo, the screen taking no touches meanwhile), a blue selection frame around the
// overlay, and a transparent gesture view on top. A tap switches between editing the overlay
// and zooming the canvas. Frames are drawn by a display link that runs while the user acts
// and stops 0.5 s after the last action; each frame also pulls an overlay dragged out of
// view back until 40 screen points of it show. Frames render at the size the screen shows
// the canvas at; the full-size picture is rendered once when the loop stops.

#include "effects/core/DoubleExpoGestureView.h"
#include "effects/core/DoubleExpoMetalCanvasView.h"
#include "effects/core/DoubleExpoModel.h"
#include "effects/core/VRNCanvasContainerView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <memory>
#include <optional>

namespace platform::gpu {
class DisplayLink;
}

namespace tintora {

class DoubleExpoCanvasContainerDelegate {
public:
    virtual ~DoubleExpoCanvasContainerDelegate() = default;
    // The screen's view, which takes no touches during the opening cross-fade.
    virtual platform::ui::ViewPtr canvasContainerScreenView() = 0;
};

class DoubleExpoCanvasContainerView : public VRNCanvasContainerView, public DoubleExpoGestureViewDelegate {
public:
    static constexpr double kCrossFadeDuration = 1.5;
    static constexpr double kKeepVisiblePoints = 40;

    using VRNCanvasContainerView::VRNCanvasContainerView;
    std::string className() const override { return "DoubleExpoCanvasContainerView"; }
    ~DoubleExpoCanvasContainerView() override;

    std::shared_ptr<DoubleExpoMetalCanvasView> doubleExpoMetalCanvasView;
    platform::ui::ViewPtr selectionRectView;
    std::shared_ptr<DoubleExpoModel> projectModel;
    bool shouldGestureEnable = true;
    std::shared_ptr<DoubleExpoGestureView> gestureView;
    std::shared_ptr<platform::gpu::DisplayLink> displayLink;
    double refreshDurationAfterAnyAction = 0.5;
    double lastActionOccurred = 0;
    std::weak_ptr<DoubleExpoCanvasContainerDelegate> delegate;

    void setupCanvas() override;
    platform::graphics::ImagePtr originalImage() override;
    void setGestureEnabled(std::optional<bool> enabled);
    void startDisplayLink();
    void actionOccurred() override;
    std::shared_ptr<platform::ui::ScrollView> gestureScrollView() const override { return scrollView; }
    void setupSelectionRect();
    void keepOverlayVisible();
    void handleTapWithGesture();
    void scrollViewDidEndZooming(platform::ui::ScrollView* sv, platform::ui::View* view,
                                 double scale) override;
    void displayLinkDidFire();
    // The zoom of the scroll view (1 without one).
    double zoom() const;

private:
    std::shared_ptr<platform::ui::TapGestureRecognizer> m_tap;
};

} // namespace tintora
