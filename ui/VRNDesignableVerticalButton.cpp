/*
 * Stacks a button's image over its title by turning their laid-out sizes into edge insets.
 */
#include "ui/VRNDesignableVerticalButton.h"

namespace tintora {

using namespace platform::ui;

void VRNDesignableVerticalButton::setCenterVertically(double s) {
    m_gap = s;
    if (!currentImage() || currentTitle().empty()) return;
    layoutIfNeeded();
    const Rect image = imageView()->frame();
    const Rect title = titleLabel()->frame();
    const double iw = image.width(), ih = image.height();
    const double tw = title.width(), th = title.height();
    // A 24 by 24 image, a 40 by 16 title and a gap of 6 give T = 46: image insets of -22 top and
    // -40 right, title insets of -24 left and -30 bottom.
    const double T = ih + th + s;
    setImageEdgeInsets(EdgeInsets{-(T - ih), 0, 0, -tw});
    setTitleEdgeInsets(EdgeInsets{0, -iw, -(T - th), 0});
    setContentEdgeInsets(EdgeInsets{0, 0, th, 0});
}

} // namespace tintora
