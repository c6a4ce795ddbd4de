/*
 * Sets the bar to its superview's full width and 88 points of height, doing nothing without a
 * notch or superview.
 */
#include "ui/VRNTopBar.h"

#include "device/NotchDetector.h"

namespace tintora {

void VRNTopBar::applyResizedSafeArea() {
    if (!NotchDetector::hasNotch() || !superview()) return;
    setFrame(platform::ui::Rect(0, 0, superview()->frame().width(), 88));
}

} // namespace tintora
