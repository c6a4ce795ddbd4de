#include "ui/VRNDesignableView.h"

namespace tintora {

using namespace platform::ui;

void VRNDesignableView::didCreate() {
    gradient = GradientLayer{};
    rebuildGradient();
}

void VRNDesignableView::setCornerRadius(double r) {
    setClipsToBounds(true);
    View::setCornerRadius(r);
}

void VRNDesignableView::setGradientColorFrom(const Color& c) {
    m_from = c;
    rebuildGradient();
}

void VRNDesignableView::setGradientColorTo(const Color& c) {
    m_to = c;
    rebuildGradient();
}

void VRNDesignableView::setGradientColorTypeVertical(bool v) {
    m_vertical = v;
    rebuildGradient();
}

void VRNDesignableView::rebuildGradient() {
    if (!gradient) gradient = GradientLayer{};
    gradient->colors = {m_from, m_to};
    // Only "true" moves the points; false leaves whatever was set before.
    if (m_vertical) {
        gradient->startPoint = Point{0, 0.5};
        gradient->endPoint = Point{1, 0.5};
    }
    setNeedsDisplay();
}

} // namespace tintora
