/*
 * Darkens its bounds except for one outline, by keeping a mask path that is rebuilt for each new
 * hole.
 */
#include "photoeditor/VRBlurHoleView.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::BezierPath;

VRBlurHoleView::VRBlurHoleView(const ui::Rect& frame, const ui::Rect& hole, ui::BlurEffectStyle style)
    : VisualEffectView(style, frame), rectHoleFrame(hole) {}

void VRBlurHoleView::didCreate() {
    VisualEffectView::didCreate();
    accessibilityIdentifier = "viewblurHole";
    userInteractionEnabled = false;
    createHoleToRect(rectHoleFrame);
}

void VRBlurHoleView::createHoleToRect(const ui::Rect& rect) {
    createHoleToCroppedPath(BezierPath::rect(rect));
}

void VRBlurHoleView::createHoleToCroppedPath(const BezierPath& path) {
    // The bounds are read at this moment, so after a frame change the hole must be made again to
    // fit the new size.
    BezierPath mask = BezierPath::rect(bounds());
    mask.append(path);
    mask.usesEvenOddFillRule = true;
    maskPath = mask;
    setNeedsDisplay();
}

bool VRBlurHoleView::coversPoint(ui::Point p) const {
    return maskPath ? maskPath->contains(p) : bounds().contains(p);
}

} // namespace tintora
