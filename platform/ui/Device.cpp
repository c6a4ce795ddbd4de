/*
 * Answers the app's questions about the device from the current DeviceProfile, read afresh each
 * time, so a profile set later shows in the next answer. The shared instance holds no state of its
 * own.
 */
#include "platform/ui/Device.h"

namespace platform::ui {

Device& Device::current() {
    static Device d;
    return d;
}

// A profile that does not answer its idiom gives Unspecified (-1) here, whatever its idiom field
// holds.
UserInterfaceIdiom Device::userInterfaceIdiom() const {
    const auto& p = DeviceProfile::current();
    return p.answersIdiom ? p.idiom : UserInterfaceIdiom::Unspecified;
}
bool Device::respondsToUserInterfaceIdiom() const {
    return DeviceProfile::current().answersIdiom;
}
std::string Device::model() const {
    return DeviceProfile::current().localizedModel;
}
std::string Device::localizedModel() const {
    return DeviceProfile::current().localizedModel;
}
std::string Device::name() const {
    return DeviceProfile::current().deviceName;
}
std::string Device::systemName() const {
    return DeviceProfile::current().systemName;
}
std::string Device::systemVersion() const {
    return DeviceProfile::current().systemVersion;
}
// The exact model, such as "iPhone10,4"; model() gives the family name, such as "iPhone".
std::string Device::hardwareModel() const {
    return DeviceProfile::current().model;
}
// A fixed identifier: the same app on the same device always gets the same one.
std::string Device::identifierForVendor() const {
    return "5B0F1E2A-7C3D-4E8F-9A6B-1C2D3E4F5A6B";
}

} // namespace platform::ui
