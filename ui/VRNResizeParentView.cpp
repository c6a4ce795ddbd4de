/*
 * Insets a view by fixed amounts on a notched device and puts a plain view in each strip it
 * leaves; without a superview or a notch nothing changes.
 */
#include "ui/VRNResizeParentView.h"

#include "device/NotchDetector.h"

namespace tintora {

using namespace platform::ui;

void VRNResizeParentView::applyResizedSafeArea() {
    View* parent = superview();
    if (!parent || !NotchDetector::hasNotch()) return;
    const Size s = parent->frame().size;
    // A 375 by 812 parent gives (0, 44, 375, 734), so the bottom view starts at 778.
    setFrame(Rect(0, 44, s.width, s.height - 44 - 34));
    const Rect own = frame();
    viewTopArea = View::create(Rect(own.x(), 0, own.width(), 44));
    viewTopArea->accessibilityIdentifier = "viewTopArea";
    parent->addSubview(viewTopArea);
    viewBottomArea = View::create(Rect(own.x(), own.y() + own.height(), own.width(), 34));
    viewBottomArea->accessibilityIdentifier = "viewBottomArea";
    parent->addSubview(viewBottomArea);
}

} // namespace tintora
