#pragma once
// One cell of a shape collage. The cell view is as large as the canvas, but only the
// inside of its outline shows and takes touches. The photo lies in a scroll view sized to
// the outline's box: it pans by scrolling, zooms with a pinch (up to four times) and
// always covers the box when a gesture ends. Padding shrinks the outline towards one of
// nine anchor points.
//
// `rcChild`, the box the scroll view takes, is the outline's control-point box
// (BezierPath::bounds), as the phone's path bounds are: for a curved outline it can be a
// little larger than the drawn shape, so the photo covers every part of the outline.

#include "collage/CustomScrollView.h"
#include "collage/ShapeCellViewPaddingInfo.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ShapeLayerView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace tintora {

class ShapeCellView : public platform::ui::ImageView,
                      public platform::ui::ScrollViewDelegate,
                      public platform::ui::GestureRecognizerDelegate {
public:
    using ImageView::ImageView;
    static std::shared_ptr<ShapeCellView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<ShapeCellView>(frame);
    }
    std::string className() const override { return "ShapeCellView"; }

    static constexpr double kSelectionLineWidth = 6;
    static platform::graphics::Color placeholderColor();

    platform::ui::Rect rcChild;
    std::optional<platform::graphics::BezierPath> pathOrg;
    platform::graphics::BezierPath pathMod;
    platform::graphics::ImagePtr image;
    std::shared_ptr<platform::ui::ShapeLayerView> layerSel;
    float flXScalePre = 0;
    float flYScalePre = 0;
    std::int64_t shapeCellAlignment = ShapeCellAlignmentCenter;
    std::shared_ptr<CustomScrollView> viewScroll;
    std::shared_ptr<platform::ui::ImageView> viewImg;

    void initialize();
    void setPath(const platform::graphics::BezierPath& path) { pathOrg = path; }
    void setScaleAndAlignmentFatorWithXScale(double x, double y, const ShapeCellPaddingTriple& info);
    void resizePathWithXScale(double sx, double sy, std::int64_t alignment, bool forced);
    static std::pair<double, double> calculateTranslationFactorForNewRect(const platform::ui::Rect& newRect,
                                                                          const platform::ui::Rect& prevRect,
                                                                          std::int64_t alignment);
    const platform::graphics::BezierPath& getCurrentPath() const { return pathMod; }
    platform::ui::Rect get_rcChild_rect() const { return rcChild; }
    void maskAccordingToPath();
    bool pointInside(platform::ui::Point p, const platform::ui::Event* event) const override;
    void setSelection();
    void setDeselection();
    void removeSubLayers();
    void resetContents();
    void updateShapeImageViewFrameAfterRotateAndFlip();
    void updateImageViewFrameAfterBorderPaddingChanged();
    void updateImageViewFrameAfterZoomAnimated(bool animated);
    void updateScrollViewContentSizeAndInset();
    void reAdjustContentOffset();
    void resetImageFrame();
    void setGesture(platform::ui::View& cell);
    void detectPinch(platform::ui::PinchGestureRecognizer& g);
    void adjustAnchorPointForGestureRecognizer(platform::ui::PinchGestureRecognizer& g);
    void setCellImage(const platform::graphics::ImagePtr& img);
    platform::graphics::ImagePtr getCellImage() const { return viewImg ? viewImg->image() : nullptr; }
    std::shared_ptr<platform::ui::ImageView> getImageView() const { return viewImg; }
    void hideImageView() { viewImg->setHidden(true); }
    void showImageView() { viewImg->setHidden(false); }
    void enableScroll() { viewScroll->scrollEnabled = true; }
    void disableScroll() { viewScroll->scrollEnabled = false; }
    bool isSelectionShown() const { return layerSel && layerSel->superview() == this; }

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }

private:
    void setImageViewFrame(const platform::ui::Rect& frame);
    std::shared_ptr<platform::ui::PinchGestureRecognizer> m_pinch;
};

} // namespace tintora
