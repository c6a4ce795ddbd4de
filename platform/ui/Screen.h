#pragma once
// The main screen as the current device profile describes it.

#include "platform/graphics/Geometry.h"

namespace platform::ui {

class Screen {
public:
    static Screen& main();
    graphics::Rect bounds() const; // points, origin 0
    double scale() const;
    double nativeScale() const { return scale(); }
    graphics::Rect nativeBounds() const; // pixels
};

} // namespace platform::ui
