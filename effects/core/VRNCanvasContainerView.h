#pragma once
// Base of the effect editors' canvas containers: a zoomable scroll view holding a container
// view of the photo's size, fitted and centred on every layout pass, plus a compare view that
// shows the untouched photo over the canvas.

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace tintora {

class VRNCanvasContainerView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    explicit VRNCanvasContainerView(const platform::ui::Rect& frame = {});
    std::string className() const override { return "VRNCanvasContainerView"; }

    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::shared_ptr<platform::ui::View> containerView;
    std::optional<platform::ui::Size> canvasSize;
    bool isUIInitialized = false;
    std::weak_ptr<platform::ui::ImageView> compareImageView;

    // Builds the scroll view and the container view of `canvasSize`; derived containers set
    // `canvasSize`, call this and add their canvas to `containerView`.
    virtual void setupCanvas();
    // The untouched photo shown while comparing; the base class shows the app icon.
    virtual platform::graphics::ImagePtr originalImage();
    // Shows (and makes, once) the compare view; interaction is off while it is shown.
    void showOriginal(bool show);
    void centerContent();

    void layoutSubviews() override;
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView* sv) override;
    void scrollViewDidZoom(platform::ui::ScrollView* sv) override;
};

} // namespace tintora
