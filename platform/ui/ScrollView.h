#pragma once
// A view that shows a part of larger content: the content offset is the bounds origin.
// Dragging goes through a pan recogniser (rubber-banding past the edges when `bounces`),
// the lift decelerates on the run loop clock to a resting offset inside the content (or
// to a page when `pagingEnabled`), and a two-finger pinch zooms the delegate's zoom view
// between the minimum and maximum zoom scales.

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform::ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class Tween;

class ScrollView : public View {
public:
    using View::View;
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {}) { return make<ScrollView>(frame); }
    std::string className() const override { return "UIScrollView"; }
    void didCreate() override;
    // The scrolling pan begins only along an axis this view can scroll, so a vertical drag
    // on a sideways strip inside a vertical list moves the list.
    bool gestureRecognizerShouldBegin(GestureRecognizer* g) override;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { m_delegate = d; }

    Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    // Views other than the delegate may follow the offset (a header that moves with the
    // content): each observer hears the new offset after every change until removed.
    using ContentOffsetObserver = std::function<void(Point)>;
    std::uint64_t addContentOffsetObserver(ContentOffsetObserver observer);
    void removeContentOffsetObserver(std::uint64_t token);
    // Sets the offset as given (no clamping, as the platform does); animated moves ease over
    // `kScrollAnimationDuration` and end with scrollViewDidEndScrollingAnimation.
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& e);
    EdgeInsets adjustedContentInset() const { return m_contentInset; }
    // The offsets the content can rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point p) const;

    bool scrollEnabled = true;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool pagingEnabled = false;
    bool directionalLockEnabled = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool scrollsToTop = true;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    // Fraction of velocity kept per millisecond while decelerating (0.998 normal, 0.99 fast).
    double decelerationRate = 0.998;
    static constexpr double kScrollAnimationDuration = 0.3;

    bool isTracking() const { return m_dragging; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isZoomBouncing() const { return false; }

    // ---- zoom
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    bool bouncesZoom = true;
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double s, bool animated = false);
    // Zooms so that `rect` (in the zoom view's coordinates) fills the bounds as far as the
    // scale limits allow.
    void zoomToRect(const Rect& rect, bool animated);

    void scrollRectToVisible(const Rect& rect, bool animated);
    void flashScrollIndicators() {}
    // Stops a running deceleration or scroll animation where it is.
    void stopScrolling();

    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return m_pan; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return m_pinch; }

protected:
    // Called whenever the offset changed (before the delegate hears of it).
    virtual void didScroll() {}
    void notifyDidScroll();

private:
    void handlePan(PanGestureRecognizer& g);
    void handlePinch(PinchGestureRecognizer& g);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point rubberBand(Point p) const;
    void animateTo(Point target, double duration, bool decelerating);
    void applyZoom(double scale, Point anchorInZoomView, Point anchorInBounds);
    std::shared_ptr<View> zoomView();

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::map<std::uint64_t, ContentOffsetObserver> m_offsetObservers;
    std::uint64_t m_nextOffsetObserver = 1;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    std::shared_ptr<Tween> m_animation;
    Point m_dragStartOffset;
    Point m_dragStartPage;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_zooming = false;
    double m_zoomScale = 1;
    double m_pinchStartScale = 1;
    Point m_pinchAnchor; // in zoom view coordinates
    Size m_unzoomedSize;
};

} // namespace platform::ui
