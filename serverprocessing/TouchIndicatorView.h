#pragma once
// The before/after divider: a thin white line with a round handle. Its sizes are kept in the
// panel's own (unzoomed) points, so the divider looks the same at every zoom.

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class TouchIndicatorView : public platform::ui::View {
public:
    static constexpr double kHandleSide = 44; // panel points

    explicit TouchIndicatorView(const platform::ui::Rect& frame);
    std::string className() const override { return "TouchIndicatorView"; }

    std::shared_ptr<platform::ui::ImageView> circularImageView;
    bool isIntialised = false;
    platform::ui::ViewPtr lineView;
    platform::ui::Point lastOrigin;
    platform::ui::Point lastOriginCircle;
    std::weak_ptr<platform::ui::View> canvasPanelCoordinateSpace;

    void layoutSubviews() override;
    void addLine();
    void addHandle();
    // Moves the handle so its centre follows `y` (divider coordinates), while the handle's
    // place stays inside the panel.
    void moveHandle(double y);
    // The handle keeps 44 × 44 panel points at zoom `z`, and its place on screen.
    void updateForZoomScale(double z);

private:
    platform::ui::Point toPanel(platform::ui::Point p) const;
    platform::ui::Point fromPanel(platform::ui::Point p) const;
};

} // namespace tintora
