#pragma once
// The current device as the app asks about it: idiom, model, system name and version,
// all from the current device profile.

#include "platform/ui/DeviceProfile.h"

#include <string>

namespace platform::ui {

class Device {
public:
    static Device& current();
    UserInterfaceIdiom userInterfaceIdiom() const;
    // False when the device cannot report its idiom.
    bool respondsToUserInterfaceIdiom() const;
    std::string model() const; // "iPhone" / "iPad"
    std::string localizedModel() const;
    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    // The kernel's hardware model string ("iPhone13,2", "x86_64").
    std::string hardwareModel() const;
    std::string identifierForVendor() const;
};

} // namespace platform::ui
