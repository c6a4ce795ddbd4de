/*
 * Gives both sides of the thumb the same grey and flattens the track to one point, at the height
 * where the base class starts its own track.
 */
#include "ui/CustomSlider.h"

namespace tintora {

using namespace platform::ui;

Color CustomSlider::sliderTrackColor() {
    return Color::fromBytes(0x8E, 0x8E, 0x93);
}

void CustomSlider::didCreate() {
    Slider::didCreate();
    minimumTrackTintColor = sliderTrackColor();
    maximumTrackTintColor = sliderTrackColor();
}

Rect CustomSlider::trackRectForBounds(const Rect& b) const {
    const Rect standard = Slider::trackRectForBounds(b);
    return Rect(0, standard.y(), b.width(), 1);
}

} // namespace tintora
