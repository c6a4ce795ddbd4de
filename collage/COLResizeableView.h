#pragma once
// One cell of a grid collage: a rectangle that shows one photo. The photo always covers
// the cell: it is fitted by aspect fill, panned in the cell's scroll view and pinched up
// to four times, and rescaled whenever the cell's size changes. The cell draws the
// selection look (an outline and the handles of the edges that can be dragged) and the
// swap-target outline, and reports a photo pulled far past one of its edges.

#include "collage/COLGridImageView.h"
#include "collage/ResizeAbleCellDelegate.h"

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <cstdint>
#include <memory>

namespace tintora {

class COLResizeableView : public platform::ui::View,
                          public platform::ui::ScrollViewDelegate,
                          public platform::ui::GestureRecognizerDelegate {
public:
    using View::View;
    static std::shared_ptr<COLResizeableView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<COLResizeableView>(frame);
    }
    std::string className() const override { return "COLResizeableView"; }
    void didCreate() override;
    void setFrame(const platform::ui::Rect& frame) override;

    // Pull distance past an edge that lifts the cell.
    static constexpr double kPullDistance = 40;
    static platform::graphics::Color outlineColor();

    std::weak_ptr<ResizeAbleCellDelegate> customDelegate;
    platform::graphics::ImagePtr imgCell;
    platform::ui::Rect rectBeforeLongPressed;
    std::shared_ptr<platform::ui::View> viewImgViewContainer;
    std::shared_ptr<COLGridImageView> imgView;
    std::shared_ptr<platform::ui::ScrollView> viewScroll;
    std::int64_t intPanStartingEdge = GridEdgeNone;
    std::int64_t intPosition = 8;
    std::shared_ptr<platform::ui::View> viewBorder;
    std::shared_ptr<platform::ui::ImageView> imgViewBorderLeft, imgViewBorderTop, imgViewBorderRight,
        imgViewBorderBottom;
    bool boolIsScrollDragEnded = true;
    double flImgViewPreviousWidth = 0;
    double flImgViewPreviousHeight = 0;

    void initialize();
    void setGesture(platform::ui::View& view);
    void setImage(const platform::graphics::ImagePtr& image);
    void resetImageFrame();
    void updateScrollViewContentSizeAndInset();
    void updateImageViewFrameAfterLayoutChange();
    void updateImageViewFrameAfterRotateAndFlip();
    void updateImageViewFrame();
    void updateImgViewAnchorPoint();
    void resizeFromLeftByTranslation(double t);
    void resizeFromRightByTranslation(double t);
    void resizeFromTopByTranslation(double t);
    void resizeFromBottomByTranslation(double t);
    void resizeFrameToRect(const platform::ui::Rect& r);
    void updateImageViewFrameAfterEdgeResize();
    void detectPinch(platform::ui::PinchGestureRecognizer& g);
    void adjustAnchorPointForGestureRecognizer(platform::ui::PinchGestureRecognizer& g);
    void updateImageViewFrameAfterZoom();
    void showBorder();
    void hideBorder();
    void showScrollContentBorder();
    void hideScrollContentBorder();
    void setIntPosition(std::int64_t p) { intPosition = p; }

    // The image view's frame as the platform sets it under a zoom: the transform stays and
    // the bounds take the frame's size divided by the zoom.
    void setImageViewFrame(const platform::ui::Rect& frame);
    // The zoom of the image view ("transform.scale").
    double imageViewScale() const;

    // ScrollViewDelegate
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView* sv) override;
    void scrollViewWillEndDragging(platform::ui::ScrollView* sv, platform::graphics::Point velocity,
                                   platform::graphics::Point* target) override;
    // GestureRecognizerDelegate: the pinch runs with the scroll view's pan and the canvas's
    // recognisers.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }

    std::shared_ptr<platform::ui::PinchGestureRecognizer> pinchGesture() const { return m_pinch; }

private:
    void fitAspectFill(double a, double b);
    void moveSide(const platform::ui::Rect& r);
    void layoutParts();
    std::shared_ptr<platform::ui::PinchGestureRecognizer> m_pinch;
};

} // namespace tintora
