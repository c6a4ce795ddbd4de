/*
 * Answers two device questions, one from the idiom and main screen size, the other through
 * DeviceDetector.
 */
#include "device/ObjcToSwiftConversion.h"

#include "device/DeviceDetector.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace tintora {

bool ObjcToSwiftConversion::isIphoneX() const {
    auto& device = platform::ui::Device::current();
    if (device.respondsToUserInterfaceIdiom() &&
        device.userInterfaceIdiom() != platform::ui::UserInterfaceIdiom::Phone)
        return false;
    const auto size = platform::ui::Screen::main().bounds().size;
    // Taking the longer side makes orientation irrelevant: 375 by 812 and 812 by 375 both match.
    return std::max(size.width, size.height) == kNotchedScreenLongSide;
}

bool ObjcToSwiftConversion::isIpad() {
    return DeviceDetector::isIPad();
}

} // namespace tintora
