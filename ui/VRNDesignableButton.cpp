/*
 * Keeps a gradient, an image fill mode and a dimming effect in step with the button's properties.
 * Each gradient setter changes the stored gradient and applies it again at once, while the touch
 * effect runs from control events.
 */
#include "ui/VRNDesignableButton.h"

namespace tintora {

using namespace platform::ui;

void VRNDesignableButton::didCreate() {
    Button::didCreate();
    rebuildGradient();
}

void VRNDesignableButton::setCornerRadius(double r) {
    // Without clipping, subviews could show past the rounded corners.
    setClipsToBounds(true);
    View::setCornerRadius(r);
}

void VRNDesignableButton::setGradientColorFrom(const Color& c) {
    m_gradient.from = c;
    rebuildGradient();
}

void VRNDesignableButton::setGradientColorTo(const Color& c) {
    m_gradient.to = c;
    rebuildGradient();
}

void VRNDesignableButton::setGradientColorTypeVertical(bool v) {
    m_gradient.vertical = v;
    rebuildGradient();
}

void VRNDesignableButton::rebuildGradient() {
    m_gradient.applyTo(*this);
}

void VRNDesignableButton::setImageContentMode(long mode) {
    // The raw number is kept for the getter: 7 reads back as 7 although the button scales to fill.
    m_imageContentMode = mode;
    ContentMode m = ContentMode::ScaleToFill;
    if (mode == 1) m = ContentMode::ScaleAspectFit;
    if (mode == 2) m = ContentMode::ScaleAspectFill;
    Button::setImageContentMode(m);
}

void VRNDesignableButton::setEnableTouchEffect(bool enable) {
    m_enableTouchEffect = enable;
    // Attached once; the actions look at the flag each time.
    if (m_touchTargets[0] == 0) {
        // The value stored in the first slot is what stops a later call from attaching the actions
        // again.
        m_touchTargets[0] = addTarget([this](Control&) { applyTouchEffect(); }, ControlEventTouchDown);
        m_touchTargets[1] = addTarget([this](Control&) { removeTouchEffect(); },
                                      ControlEventTouchUpInside | ControlEventTouchUpOutside);
    }
}

void VRNDesignableButton::applyTouchEffect() {
    if (m_enableTouchEffect) setAlpha(0.5);
}

void VRNDesignableButton::removeTouchEffect() {
    if (m_enableTouchEffect) setAlpha(1.0);
}

} // namespace tintora
