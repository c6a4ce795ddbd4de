/*
 * Prefers the key window's inset over the device profile's; an inset of exactly 20 points is not a
 * notch.
 */
#include "device/NotchDetector.h"

#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

namespace tintora {

bool NotchDetector::hasNotch() {
    using namespace platform::ui;
    if (Window* w = Application::shared().keyWindow()) return w->safeAreaInsets().top > 20;
    return DeviceProfile::current().safeAreaInsets.top > 20;
}

} // namespace tintora
