#pragma once
// The zoomable frame of the mask editor: the mask canvas inside a scroll view that zooms by
// pinching (one finger paints), the compare picture over it, and the loupe in a top corner
// that moves to the other corner when the finger comes near. Brush size and finger offset are
// fractions of the photo's longer side chosen by the two sliders; both keep their size on
// screen at any zoom.

#include "effects/core/MaskEditingMetalView.h"
#include "effects/editors/MagnifyingView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class EraseCanvasView : public platform::ui::View,
                        public platform::ui::ScrollViewDelegate,
                        public DrawingViewDelegate {
public:
    using View::View;
    std::string className() const override { return "EraseCanvasView"; }

    platform::graphics::ImagePtr image;
    platform::graphics::ImagePtr maskImage;
    platform::graphics::ImagePtr previewImage;
    const float minZoomScaleFactor = 2;
    const float maxZoomScaleFactor = 20;
    const float brushMinScale = 0.07f;
    const float brushMaxScale = 0.6f;
    const float offsetMinDistance = 0;
    const float offsetMaxDistance = 1;
    static constexpr double kMaxZoomOverFit = 6;
    static constexpr double kLoupeMoveDuration = 0.3;
    float normalizedBrushSize = 0.5f;
    float normalizedOffsetDistance = 0.5f;
    bool isInitialized = false;
    platform::ui::ViewPtr canvasView;
    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::shared_ptr<platform::ui::ImageView> previewView;
    std::shared_ptr<MaskEditingMetalView> drawingView;
    std::shared_ptr<MagnifyingView> magnifyingView;
    platform::ui::Rect topMagnifierFrame{10, 10, 108, 108};
    platform::ui::Point currentTouchLocation{0, 0};

    void layoutSubviews() override;
    void setupViews();
    void setupZoom();
    void centerContent();
    void limitZoom();
    // The zoom at which the photo fits the scroll view.
    double fitScale() const;
    void updateBrushMetrics(double zoomScale);
    // The loupe's place at the top right.
    platform::ui::Rect rightMagnifierFrame() const;
    void handleTouchWithGesture(platform::ui::GestureRecognizer& recognizer);

    // ScrollViewDelegate
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView* sv) override;
    void scrollViewDidZoom(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginZooming(platform::ui::ScrollView* sv, platform::ui::View* view) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView* sv, platform::ui::View* view,
                                 double scale) override;

    // DrawingViewDelegate
    void drawingBegan() override;
    void drawingMoved() override;
    void drawingUpdated(const std::shared_ptr<platform::gpu::Texture>& texture, double x, double y,
                        float widthOffset, float heightOffset) override;
    void drawingEnded() override;

private:
    void setCirclesAlpha(double alpha);
};

} // namespace tintora
