/*
 * Builds a two-colour gradient and assigns it to the view, replacing the one set before. Points
 * are fractions of the frame: holding one axis at 0.5 makes the colour change along the other axis
 * only.
 */
#include "mediapicker/PickerViewCategory.h"

namespace mediapicker {

void PickerViewCategory::vrn_setGradientColor(platform::ui::View& view,
                                              const platform::graphics::Color& first,
                                              const platform::graphics::Color& second, bool vertically) {
    platform::ui::GradientLayer g;
    g.colors = {first, second};
    g.frame = view.bounds();
    if (vertically) {
        g.startPoint = {0.5, 0};
        g.endPoint = {0.5, 1};
    } else {
        g.startPoint = {0, 0.5};
        g.endPoint = {1, 0.5};
    }
    view.gradient = g;
    view.setNeedsDisplay();
}

} // namespace mediapicker
