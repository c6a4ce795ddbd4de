#pragma once
// Questions about the device: notch, idiom, safe-area insets of the app's window, the
// hardware model and its product name, and whether there is room to save a photo.

#include <string>

namespace tintora {

class DeviceDetector {
public:
    DeviceDetector() = delete;

    // A top safe-area inset above 20 points means a notch.
    static bool hasNotch();
    static bool isIPad();
    // Also true on a device that cannot report its idiom.
    static bool isIPhone();
    static double safeAreaTopInset();
    static double safeAreaBottomInset();
    // More than 200 whole MiB free in the Documents volume.
    static bool spaceAvailableToSavePhoto();

    static std::string getDevicePlatform();
    static std::string getDevicePlatformString();
    // The product name of a hardware identifier; an unknown identifier is returned unchanged.
    static std::string productNameForIdentifier(const std::string& identifier);
    // Size of the model table: identifiers and rows.
    static std::size_t modelTableIdentifierCount();
    static std::size_t modelTableRowCount();
};

} // namespace tintora
