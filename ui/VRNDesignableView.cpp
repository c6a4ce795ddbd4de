/*
 * Rounds a view and paints its two-colour gradient; each gradient setter stores its value and
 * reapplies the whole gradient, as creation does, so callers need no separate refresh.
 */
#include "ui/VRNDesignableView.h"

namespace tintora {

using namespace platform::ui;

void VRNDesignableView::didCreate() {
    rebuildGradient();
}

void VRNDesignableView::setCornerRadius(double r) {
    setClipsToBounds(true);
    View::setCornerRadius(r);
}

void VRNDesignableView::setGradientColorFrom(const Color& c) {
    m_gradient.from = c;
    rebuildGradient();
}

void VRNDesignableView::setGradientColorTo(const Color& c) {
    m_gradient.to = c;
    rebuildGradient();
}

void VRNDesignableView::setGradientColorTypeVertical(bool v) {
    m_gradient.vertical = v;
    rebuildGradient();
}

void VRNDesignableView::rebuildGradient() {
    m_gradient.applyTo(*this);
}

} // namespace tintora
