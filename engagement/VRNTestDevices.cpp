/*
 * Reads the test device identifiers from the build settings, installs them in the ad network's
 * configuration and returns the same list to the caller.
 */
#include "engagement/VRNTestDevices.h"

#include "platform/services/BuildSettings.h"
#include "platform/services/MobileAds.h"

namespace tintora {

std::vector<std::string> VRNTestDevices::getVRNTestDevices() {
    auto devices = platform::services::BuildSettings::shared().strings(
        platform::services::BuildSettings::kAdTestDeviceIdentifiers);
    platform::services::MobileAds::shared().setTestDeviceIdentifiers(devices);
    return devices;
}

} // namespace tintora
