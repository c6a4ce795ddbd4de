#include "ui/VRNDesignableButton.h"

namespace tintora {

using namespace platform::ui;

void VRNDesignableButton::didCreate() {
    Button::didCreate();
    gradient = GradientLayer{};
    rebuildGradient();
}

void VRNDesignableButton::setCornerRadius(double r) {
    setClipsToBounds(true);
    View::setCornerRadius(r);
}

void VRNDesignableButton::setGradientColorFrom(const Color& c) {
    m_from = c;
    rebuildGradient();
}

void VRNDesignableButton::setGradientColorTo(const Color& c) {
    m_to = c;
    rebuildGradient();
}

void VRNDesignableButton::setGradientColorTypeVertical(bool v) {
    m_vertical = v;
    rebuildGradient();
}

void VRNDesignableButton::rebuildGradient() {
    if (!gradient) gradient = GradientLayer{};
    gradient->colors = {m_from, m_to};
    if (m_vertical) {
        gradient->startPoint = Point{0, 0.5};
        gradient->endPoint = Point{1, 0.5};
    }
    setNeedsDisplay();
}

void VRNDesignableButton::setImageContentMode(long mode) {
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
