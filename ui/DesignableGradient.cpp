/*
 * Writes two colours into a view's gradient, reusing one that is already there so that its other
 * settings survive.
 */
#include "ui/DesignableGradient.h"

namespace tintora {

void DesignableGradient::applyTo(platform::ui::View& view) const {
    if (!view.gradient) view.gradient = platform::ui::GradientLayer{};
    view.gradient->colors = {from, to};
    if (vertical) {
        view.gradient->startPoint = platform::ui::Point{0, 0.5};
        view.gradient->endPoint = platform::ui::Point{1, 0.5};
    }
    view.setNeedsDisplay();
}

} // namespace tintora
