/*
 * Reads the current device profile on each call and keeps no copy, so a changed profile shows at
 * once; pixel bounds are point bounds times the scale.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/DeviceProfile.h"

namespace platform::ui {

Screen& Screen::main() {
    static Screen s;
    return s;
}

graphics::Rect Screen::bounds() const {
    auto size = DeviceProfile::current().screenSize;
    return {0, 0, size.width, size.height};
}

double Screen::scale() const {
    return DeviceProfile::current().scale;
}

graphics::Rect Screen::nativeBounds() const {
    auto b = bounds();
    double s = scale();
    return {0, 0, b.width() * s, b.height() * s};
}

} // namespace platform::ui
