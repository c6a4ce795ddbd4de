#pragma once
// The zoomable before/after result panel both server features show their result in. It
// fits the pair into its bounds (that fit is also the smallest zoom, the largest is 4),
// centres it, and keeps the divider and badges at their screen size while zooming. In
// output-only mode (text to image) it shows one image, without divider or badges.

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"
#include "serverprocessing/CanvasView.h"
#include "serverprocessing/CanvasViewDelegate.h"
#include "serverprocessing/InputOutputImagePairProtocol.h"

#include <memory>

namespace tintora {

class CanvasPanelView : public platform::ui::View,
                        public platform::ui::ScrollViewDelegate,
                        public CanvasViewDelegate {
public:
    static constexpr double kMaximumZoom = 4;
    static constexpr double kFitAnimationDuration = 0.3;

    explicit CanvasPanelView(const platform::ui::Rect& frame = {});
    std::string className() const override { return "CanvasPanelView"; }

    bool comingFromAIArt = false;
    platform::ui::Point totalTranslation;
    std::shared_ptr<InputOutputImagePairProtocol> inputOutputPairModel;
    float minZoomScaleFactor = 1.0f;
    float maxZoomScaleFactor = 2.0f;
    double minScale = 1.0;
    bool isInitialized = false;
    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::shared_ptr<CanvasView> canvasView;

    void layoutSubviews() override;
    void setupScrollView();
    void setupCanvasView(platform::ui::Size size);
    void updateZoomScale(bool animated, platform::ui::Size size);
    void centerContent();
    void updateContentSize();
    void refreshOutputImage();
    void showOutputOnly();

    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView* sv) override;
    void scrollViewDidZoom(platform::ui::ScrollView* sv) override;
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
};

} // namespace tintora
