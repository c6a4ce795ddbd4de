#pragma once
// The two-colour gradient that designable views and buttons carry as properties.
// `vertical` keeps its inverted meaning: true lays the colours out left to right; false
// leaves the gradient's points as they were.

#include "platform/ui/View.h"

namespace tintora {

struct DesignableGradient {
    platform::ui::Color from = platform::ui::Color::clear();
    platform::ui::Color to = platform::ui::Color::clear();
    bool vertical = false;

    // Writes the gradient into the view's gradient layer and asks for a redraw.
    void applyTo(platform::ui::View& view) const;
};

} // namespace tintora
