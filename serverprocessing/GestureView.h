#pragma once
// The touch layer over the before/after canvas: it holds the divider, moves it with a
// one-finger drag, and keeps the divider, its handle and the two badges at their screen size
// and inside the visible part of the picture while the panel zooms and scrolls.

#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "serverprocessing/GestureViewDelegate.h"
#include "serverprocessing/TouchIndicatorView.h"

#include <memory>

namespace tintora {

class GestureView : public platform::ui::View {
public:
    static constexpr double kDividerWidth = 44; // panel points
    static constexpr double kBadgeWidth = 99;
    static constexpr double kBadgeHeight = 53;

    explicit GestureView(const platform::ui::Rect& frame);
    std::string className() const override { return "GestureView"; }

    std::shared_ptr<TouchIndicatorView> indicatorView;
    std::weak_ptr<GestureViewDelegate> gestureViewDelegate;
    bool isIntialised = false;
    // Named as the screens have always named them: the "before" badge sits on the input
    // (left) side and is kept in `afterLabelView`; the "after" badge in `beforeLabelView`.
    std::shared_ptr<platform::ui::ImageView> afterLabelView;
    std::shared_ptr<platform::ui::ImageView> beforeLabelView;
    std::weak_ptr<platform::ui::View> canvasPanelCoordinateSpace;
    platform::ui::Point totalTranslation;

    void layoutSubviews() override;
    void setupIndicator();
    void handlePanGesture(platform::ui::PanGestureRecognizer& gesture);
    void moveIndicator(double translationX);
    void moveHandle(platform::ui::Point location);
    void updateForZoomScale(double z);
    void updateBadges(double z);

    // The visible part of this view (panel bounds ∩ this view), in this view's units:
    // moved 22 panel points left for the divider; as it is for the before badge; narrowed by
    // the badge width for the after badge.
    platform::ui::Rect indicatorLimits() const;
    platform::ui::Rect leftBadgeLimits() const;
    platform::ui::Rect rightBadgeLimits() const;

private:
    platform::ui::Rect visibleLimits(double shiftLeft, double narrowRight) const;
    double zoomScale() const;
    platform::ui::Point toPanel(platform::ui::Point p) const;
    platform::ui::Point fromPanel(platform::ui::Point p) const;
    std::shared_ptr<platform::ui::PanGestureRecognizer> m_pan;
};

} // namespace tintora
