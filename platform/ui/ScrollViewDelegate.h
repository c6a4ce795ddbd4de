/*
 * Gives each callback a default body, so a delegate overrides only what it needs. A drag reports
 * its beginning, then the proposed resting offset, then its end; if the content still has to move,
 * the start and end of the deceleration follow. ScrollView holds its delegate weakly, so the owner
 * must keep it alive.
 */
#pragma once
// What a scroll view tells its delegate as it scrolls, is dragged, decelerates and zooms.

#include "platform/graphics/Geometry.h"

#include <memory>

namespace platform::ui {

class ScrollView;
class View;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* sv) { (void)sv; }
    virtual void scrollViewWillBeginDragging(ScrollView* sv) { (void)sv; }
    // `targetContentOffset` may be changed to where the scroll should come to rest.
    virtual void scrollViewWillEndDragging(ScrollView* sv, graphics::Point velocity,
                                           graphics::Point* targetContentOffset) {
        (void)sv, (void)velocity, (void)targetContentOffset;
    }
    // When willDecelerate is false the content is already at rest and no deceleration callbacks
    // follow.
    virtual void scrollViewDidEndDragging(ScrollView* sv, bool willDecelerate) {
        (void)sv, (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView* sv) { (void)sv; }
    virtual void scrollViewDidEndDecelerating(ScrollView* sv) { (void)sv; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* sv) { (void)sv; }
    // Returning null turns zooming off: pinches and scale changes are then ignored.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView* sv) {
        (void)sv;
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(ScrollView* sv, View* view) { (void)sv, (void)view; }
    virtual void scrollViewDidZoom(ScrollView* sv) { (void)sv; }
    // The scale has been brought back within the limits by now.
    virtual void scrollViewDidEndZooming(ScrollView* sv, View* view, double scale) {
        (void)sv, (void)view, (void)scale;
    }
    virtual bool scrollViewShouldScrollToTop(ScrollView* sv) {
        (void)sv;
        return true;
    }
    virtual void scrollViewDidScrollToTop(ScrollView* sv) { (void)sv; }
};

} // namespace platform::ui
