#pragma once
// The before/after picture at image size: the output fills it, the input shows from the left
// edge to the divider, the touch layer with the divider lies on top. Badges mark the two
// sides; in output-only mode (text to image) they are hidden.

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "serverprocessing/CanvasViewDelegate.h"
#include "serverprocessing/GestureView.h"

#include <memory>

namespace tintora {

class CanvasView : public platform::ui::View, public GestureViewDelegate {
public:
    static constexpr double kCornerRadius = 30; // panel points

    explicit CanvasView(const platform::ui::Rect& frame);
    std::string className() const override { return "CanvasView"; }
    void didCreate() override;

    bool isAIArt = false;
    std::shared_ptr<platform::ui::ImageView> outputImageView;
    std::shared_ptr<platform::ui::ImageView> inputImageView;
    std::shared_ptr<GestureView> gestureView;
    std::weak_ptr<CanvasViewDelegate> canvasViewDelegate;
    std::weak_ptr<platform::ui::View> canvasPanelCoordinateSpace;
    bool isInitialized = false;

    void layoutSubviews() override;
    void configureOnce();
    void addBeforeBadge();
    void addAfterBadge();
    void updateInputWidth(double dividerX) override;
    // Canvas units per panel point (1 / zoom).
    double panelToCanvas() const;
};

} // namespace tintora
