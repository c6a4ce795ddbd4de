/*
 * Draws a vertical line with a movable handle and converts the handle's place between this view
 * and the panel. The first layout pass builds both subviews and stores the handle's origin in
 * panel coordinates; `updateForZoomScale` later restores the height from that stored origin. Once
 * the panel is gone, points pass through unconverted.
 */
#include "serverprocessing/TouchIndicatorView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "ui/ImageEffects.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

TouchIndicatorView::TouchIndicatorView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

Point TouchIndicatorView::toPanel(Point p) const {
    auto panel = canvasPanelCoordinateSpace.lock();
    return panel ? convertPointTo(p, panel.get()) : p;
}

Point TouchIndicatorView::fromPanel(Point p) const {
    auto panel = canvasPanelCoordinateSpace.lock();
    return panel ? convertPointFrom(p, panel.get()) : p;
}

void TouchIndicatorView::layoutSubviews() {
    View::layoutSubviews();
    // The subviews are sized from the bounds of the first layout; later passes must not add them
    // again or undo a moved handle.
    if (isIntialised) return;
    isIntialised = true;
    addLine();
    addHandle();
    if (circularImageView) lastOriginCircle = toPanel(circularImageView->frame().origin);
}

void TouchIndicatorView::addLine() {
    const double w = bounds().width(), h = bounds().height();
    // Centred, one 22nd of the width: at width 44 the line starts at 21 and is 2 wide.
    lineView = View::create(Rect(w / 2 - w / 44, 0, w / 22, h));
    lineView->setBackgroundColor(Color::white());
    lineView->userInteractionEnabled = false;
    addSubview(lineView);
}

void TouchIndicatorView::addHandle() {
    const double w = bounds().width(), h = bounds().height();
    circularImageView =
        ImageView::create(ImageEffects::vrn_imageWithName("slider", platform::foundation::Bundle::main()));
    circularImageView->setBackgroundColor(Color::clear());
    circularImageView->contentMode = ContentMode::ScaleAspectFit;
    // A square as wide as the divider, centred vertically: 44 by 400 puts its top at 178.
    circularImageView->setFrame(Rect(0, h / 2 - w / 2, w, w));
    circularImageView->accessibilityIdentifier = "dividerHandle";
    addSubview(circularImageView);
}

void TouchIndicatorView::moveHandle(double y) {
    if (!circularImageView) return;
    auto panel = canvasPanelCoordinateSpace.lock();
    const Rect handle = circularImageView->frame();
    double top = y - handle.height() / 2;
    const Point p = toPanel(Point{0, top});
    if (panel) {
        // The test point lies 40 below the handle's top in panel coordinates, or 4 below when the
        // top is at or above zero. If it falls outside the panel, the whole move is dropped and
        // the handle stays put.
        const Point probe{p.x, p.y > 0 ? p.y + 40 : p.y + 4};
        if (!panel->bounds().contains(probe)) return;
    }
    // Then the handle is held inside the divider: at height 400 and handle 44, the top stays
    // within 0 to 356.
    top = std::max(top, 0.0);
    if (top + handle.height() > bounds().height()) top = bounds().height() - handle.height();
    log::debug(log::format("newFrame %f", top));
    circularImageView->setFrame(Rect(0, top, handle.width(), handle.height()));
}

void TouchIndicatorView::updateForZoomScale(double z) {
    if (!circularImageView || z <= 0) return;
    // At zoom 2 the side is 22 here, which the zoom doubles back to 44. The check above keeps zero
    // out of this division.
    const double side = kHandleSide / z;
    double y = fromPanel(lastOriginCircle).y;
    y = std::min(std::max(y, 0.0), bounds().height() - side);
    // x is 0 while the handle fits the divider; a side of 44 on a width of 22 gives -22, so the
    // right edges meet.
    circularImageView->setFrame(Rect(std::min(bounds().width() - side, 0.0), y, side, side));
}

} // namespace tintora
