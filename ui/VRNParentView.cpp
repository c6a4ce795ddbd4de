/*
 * Fits a view into its superview's safe area on a notched device and adds a coloured strip above
 * and below it. Without a superview or a notch it changes nothing. Later layout passes only log
 * the frame, as size changes are left to the autoresizing masks.
 */
#include "ui/VRNParentView.h"

#include "device/NotchDetector.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

void VRNParentView::applyAutolayout() {
    View* parent = superview();
    if (!parent || !NotchDetector::hasNotch()) return;
    const Window* w = window();
    // Until the view is in a window, the device's own insets are used.
    const EdgeInsets safe = w ? w->safeAreaInsets() : DeviceProfile::current().safeAreaInsets;
    const Rect pb = parent->bounds();
    // A 375 by 812 parent with insets of 44 top and 34 bottom gives (0, 44, 375, 734); the bottom
    // strip then starts at 778.
    const Rect guide(safe.left, safe.top, pb.width() - safe.left - safe.right,
                     pb.height() - safe.top - safe.bottom);
    log::debug("SaveGuide " + platform::graphics::GeometryStrings::fromRect(guide));
    setFrame(guide);
    autoresizingMask = FlexibleWidth | FlexibleHeight;

    viewTopArea = View::create(Rect(0, 0, pb.width(), guide.y()));
    viewTopArea->setBackgroundColor(Color(1, 0, 0));
    viewTopArea->autoresizingMask = FlexibleWidth | FlexibleBottomMargin;
    viewTopArea->accessibilityIdentifier = "viewTopArea";
    parent->addSubview(viewTopArea);

    viewBottomArea = View::create(
        Rect(0, guide.y() + guide.height(), pb.width(), pb.height() - guide.y() - guide.height()));
    viewBottomArea->setBackgroundColor(Color(0, 1, 0));
    // The flexible top margin holds this strip to the parent's bottom edge at a fixed height.
    viewBottomArea->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    viewBottomArea->accessibilityIdentifier = "viewBottomArea";
    parent->addSubview(viewBottomArea);
}

void VRNParentView::layoutSubviews() {
    View::layoutSubviews();
    log::debug("Parent Frame: " + platform::graphics::GeometryStrings::fromRect(frame()));
}

} // namespace tintora
