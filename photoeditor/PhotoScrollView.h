#pragma once
// The straightened, zoomable scroll view of the crop tool. Its bounds are the bounding box
// of the crop rectangle in the straightened frame; zoom changes always end by raising the
// minimum zoom to the scale at which the photo covers those bounds and pulling the offset
// back inside the content.

#include "photoeditor/PhotoContentView.h"
#include "platform/ui/ScrollView.h"

namespace tintora {

class PhotoScrollView : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    static std::shared_ptr<PhotoScrollView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<PhotoScrollView>(frame);
    }
    std::string className() const override { return "PhotoScrollView"; }

    std::shared_ptr<PhotoContentView> photoContentView;
    platform::ui::Size szCropViewSize;

    // The zoom at which the photo covers the bounds.
    double zoomScaleToBound() const;
    // As the base, inside a 0.4 s animation when animated; then `doSomething`.
    void setZoomScaleAnimated(double scale, bool animated);
    void zoomToRectAnimated(const platform::ui::Rect& rect, bool animated);
    void doSomething();
    // Minimum zoom := zoomScaleToBound, offset kept at or above 0 and no further than the
    // content allows.
    void checkScrollViewContentOffset();
    void setContentOffsetX(double x);
    void setContentOffsetY(double y);
};

} // namespace tintora
