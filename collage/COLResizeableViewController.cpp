/*
 * Creates a fixed-size grid canvas on load and recentres it at each layout pass, so resizing the
 * screen moves it without rescaling.
 */
#include "collage/COLResizeableViewController.h"

namespace tintora {

void COLResizeableViewController::viewDidLoad() {
    viewGrid = ResizeableGrideView::initWithFrame(platform::ui::Rect(0, 0, kGridSide, kGridSide));
    viewGrid->accessibilityIdentifier = "viewGrid";
    view()->addSubview(viewGrid);
}

void COLResizeableViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    viewGrid->setCenter({b.midX(), b.midY()});
}

} // namespace tintora
