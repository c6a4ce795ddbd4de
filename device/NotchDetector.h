#pragma once
// Whether the device has a notch: the key window's top safe-area inset (the device
// profile's when there is no key window) is greater than 20 points.

namespace tintora {

class NotchDetector {
public:
    static bool hasNotch();
};

} // namespace tintora
