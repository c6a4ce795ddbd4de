#pragma once
// The photo editor's canvas: the photo fitted into the free rectangle of the screen,
// shown through the filter chain's live view (or a still image view for a finished
// picture), with the text items and stickers on top. Pans, pinches and rotations made on
// the photo move the active overlay, never the photo; a tap on the bare photo goes to the
// delegate. It also renders the final picture at a requested box size.

#include "ui/ImageContainerView.h"

#include "platform/gl/filters/FilterImageView.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class VRZoomableImageViewDelegate {
public:
    virtual ~VRZoomableImageViewDelegate() = default;
    virtual void handleCanvasViewTapEvent() = 0;
};

class VRZoomableImageView : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
public:
    using View::View;
    static std::shared_ptr<VRZoomableImageView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRZoomableImageView>(frame);
    }
    std::string className() const override { return "VRZoomableImageView"; }
    void didCreate() override { initilization(); }

    std::shared_ptr<platform::ui::ScrollView> scZoomableImgContainer;
    std::shared_ptr<ImageContainerView> viewImgContainer;
    std::shared_ptr<platform::ui::ImageView> imgViewZoomable;
    std::shared_ptr<platform::gl::FilterImageView> gpuImageView;
    platform::ui::Rect canvasActiveScrollFrame;
    platform::graphics::AffineTransform canvasActiveMinTransForm;
    std::shared_ptr<VRZoomableImageViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<VRZoomableImageViewDelegate>& d) { m_delegate = d; }

    void initilization();
    void setupCanvasforFrame(const platform::ui::Rect& frame, const platform::graphics::ImagePtr& image);
    void updateCanvasWithImage(const platform::graphics::ImagePtr& image);
    void enableGPUImageView(bool enable);
    bool isGPUImageViewInFront() const;
    std::shared_ptr<platform::gl::FilterImageView> getGPUImageView() const { return gpuImageView; }
    std::shared_ptr<ImageContainerView> getCanvasView() const { return viewImgContainer; }
    std::shared_ptr<ImageContainerView> getImageContainerView() const { return viewImgContainer; }
    platform::ui::Rect getCanvasMaskFrame() const { return viewImgContainer->frame(); }
    platform::ui::Size getCanvasSize() const { return viewImgContainer->bounds().size; }
    platform::ui::Size getCanvasMaskSize() const { return viewImgContainer->bounds().size; }
    void enableCanvasScrolling(bool enable) { scZoomableImgContainer->scrollEnabled = enable; }
    void cancelGestureRecognizers();
    // The final picture for a box (the editor asks for 2048 x 2048), at scale 1.
    platform::graphics::ImagePtr getCanvasViewForPrinting(platform::ui::Size box);

    void handlePanGesture(platform::ui::PanGestureRecognizer& g);
    void handlePinchGesture(platform::ui::PinchGestureRecognizer& g);
    void handleRotationGesture(platform::ui::RotationGestureRecognizer& g);
    void handleSingleTap(platform::ui::TapGestureRecognizer& g);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }
    // The view under `point` (in `view`'s coordinates) as the canvas finds it.
    static platform::ui::ViewPtr hitTestForView(platform::ui::Point point, const platform::ui::ViewPtr& view);

    // The canvas size for a photo of `photo` points in a canvas rectangle `maxFrame`, with
    // `ownWidth` the view's own width (used for square photos).
    static platform::ui::Size fittedCanvasSize(platform::ui::Size photo, platform::ui::Rect maxFrame,
                                               double ownWidth);
    // `frame` with its edges moved to the nearest whole pixels of the screen.
    static platform::ui::Rect pixelAligned(const platform::ui::Rect& frame);
    // The scroll view's content inset for active rectangle A, scroll frame S and container C.
    static platform::graphics::EdgeInsets scrollInsets(platform::ui::Rect active, platform::ui::Rect scroll,
                                                       platform::ui::Rect container);

private:
    void updateCanvasViewRectForImage(const platform::graphics::ImagePtr& image);
    void updateScrollViewContentSizeAndInset();
    std::weak_ptr<VRZoomableImageViewDelegate> m_delegate;
    platform::ui::Rect m_maxCanvasFrame;
    platform::ui::Size m_fittedCanvasSize; // before its edges were put on whole pixels
    std::shared_ptr<platform::ui::PanGestureRecognizer> m_panGesture;
    std::shared_ptr<platform::ui::PinchGestureRecognizer> m_pinchGesture;
    std::shared_ptr<platform::ui::RotationGestureRecognizer> m_rotationGesture;
    std::shared_ptr<platform::ui::TapGestureRecognizer> m_tapGesture;
};

} // namespace tintora
