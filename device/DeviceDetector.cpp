/*
 * Answers questions about the device the app runs on: its product name, whether it is a pad or a
 * phone, its safe-area insets and whether enough storage is free. The naming path takes the
 * hardware identifier from the platform and looks it up in a fixed table, while the inset methods
 * and the notch test share one helper. Apart from that table nothing is kept between calls, so
 * each answer reflects what the platform reports at that moment.
 */
#include "device/DeviceDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

#include <vector>

namespace tintora {

namespace {

using platform::ui::Application;
using platform::ui::DeviceProfile;

// One product name with the identifiers that map to it. The pointers own nothing, so they must
// point at text that lives as long as the table, as the string literals below do.
struct ModelRow {
    std::vector<const char*> identifiers;
    const char* name;
};

// First match wins, so the order is part of the table (iPhone8,4 sits before iPhone7,1).
const std::vector<ModelRow>& modelTable() {
    // Built on the first call and kept for the life of the process, so the reference handed out
    // stays valid. Names are not unique: "iPad 2" stands in the rows for both iPad2,2 and iPad2,4,
    // so a name cannot be turned back into one identifier.
    static const std::vector<ModelRow> table = {
        {{"iPhone1,1"}, "iPhone 2G"},
        {{"iPhone1,2"}, "iPhone 3G"},
        {{"iPhone2,1"}, "iPhone 3GS"},
        {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
        {{"iPhone4,1"}, "iPhone 4S"},
        {{"iPhone5,1"}, "iPhone 5 (GSM)"},
        {{"iPhone5,2"}, "iPhone 5 (GSM+CDMA)"},
        {{"iPhone5,3"}, "iPhone 5c (GSM)"},
        {{"iPhone5,4"}, "iPhone 5c (GSM+CDMA)"},
        {{"iPhone6,1"}, "iPhone 5s (GSM)"},
        {{"iPhone6,2"}, "iPhone 5s (GSM+CDMA)"},
        {{"iPhone8,4"}, "iPhone SE"},
        {{"iPhone7,1"}, "iPhone 6 Plus"},
        {{"iPhone7,2"}, "iPhone 6"},
        {{"iPhone8,2"}, "iPhone 6s Plus"},
        {{"iPhone8,1"}, "iPhone 6s"},
        {{"iPhone9,1", "iPhone9,3"}, "iPhone 7"},
        {{"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus"},
        {{"iPhone10,1", "iPhone10,4"}, "iPhone 8"},
        {{"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus"},
        {{"iPhone10,3", "iPhone10,6"}, "iPhone X"},
        {{"iPhone11,8"}, "iPhone XR"},
        {{"iPhone11,2"}, "iPhone XS"},
        {{"iPhone11,4", "iPhone11,6"}, "iPhone XS MAX"},
        {{"iPhone12,1"}, "iPhone 11"},
        {{"iPhone12,3"}, "iPhone 11 Pro"},
        {{"iPhone12,5"}, "iPhone 11 Pro Max"},
        {{"iPhone12,8"}, "iPhone SE 2nd Gen"},
        {{"iPhone13,1"}, "iPhone 12 Mini"},
        {{"iPhone13,2"}, "iPhone 12"},
        {{"iPhone13,3"}, "iPhone 12 Pro"},
        {{"iPhone13,4"}, "iPhone 12 Pro Max"},
        {{"iPhone14,4"}, "iPhone 13 Mini"},
        {{"iPhone14,5"}, "iPhone 13"},
        {{"iPhone14,2"}, "iPhone 13 Pro"},
        {{"iPhone14,3"}, "iPhone 13 Pro Max"},
        {{"iPhone14,6"}, "iPhone SE 3rd Gen"},
        {{"iPhone14,7"}, "iPhone 14"},
        {{"iPhone14,8"}, "iPhone 14 Plus"},
        {{"iPhone15,2"}, "iPhone 14 Pro"},
        {{"iPhone15,3"}, "iPhone 14 Pro Max"},
        {{"iPod1,1"}, "iPod Touch 1G"},
        {{"iPod2,1"}, "iPod Touch 2G"},
        {{"iPod3,1"}, "iPod Touch 3G"},
        {{"iPod4,1"}, "iPod Touch 4G"},
        {{"iPod5,1"}, "iPod Touch 5G"},
        {{"iPod7,1"}, "iPod Touch (6 Gen)"},
        {{"iPad1,1"}, "iPad"},
        {{"iPad1,2"}, "iPad 3G"},
        {{"iPad2,1"}, "iPad 2 (WiFi)"},
        {{"iPad2,2"}, "iPad 2"},
        {{"iPad2,3"}, "iPad 2 (CDMA)"},
        {{"iPad2,4"}, "iPad 2"},
        {{"iPad2,5"}, "iPad Mini (WiFi)"},
        {{"iPad2,6"}, "iPad Mini (GSM)"},
        {{"iPad2,7"}, "iPad Mini (GSM+CDMA)"},
        {{"iPad3,1"}, "iPad 3 (WiFi)"},
        {{"iPad3,2"}, "iPad 3 (GSM+CDMA)"},
        {{"iPad3,3"}, "iPad 3 (GSM)"},
        {{"iPad3,4"}, "iPad 4 (WiFi)"},
        {{"iPad3,5"}, "iPad 4 (GSM)"},
        {{"iPad3,6"}, "iPad 4 (GSM+CDMA)"},
        {{"iPad4,1"}, "iPad Air (WiFi)"},
        {{"iPad4,2"}, "iPad Air (Cellular)"},
        {{"iPad4,4"}, "iPad Mini 2 (WiFi)"},
        {{"iPad4,5"}, "iPad Mini 2 (Cellular)"},
        {{"iPad4,6"}, "iPad Mini 2 (China)"},
        {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3"},
        {{"iPad5,1"}, "iPad Mini 4 (WiFi)"},
        {{"iPad5,2"}, "iPad Mini 4 (LTE)"},
        {{"iPad5,3"}, "iPad Air 2 (WiFi)"},
        {{"iPad5,4"}, "iPad Air 2 (Cellular)"},
        {{"iPad6,3"}, "iPad Pro 9.7 inch (WiFi)"},
        {{"iPad6,4"}, "iPad Pro 9.7 inch (Cellular)"},
        {{"iPad6,7"}, "iPad Pro 12.9 inch (WiFi)"},
        {{"iPad6,8"}, "iPad Pro 12.9 inch (Cellular)"},
        {{"iPad6,11"}, "iPad 5th Gen (WiFi)"},
        {{"iPad6,12"}, "iPad 5th Gen (Cellular)"},
        {{"iPad7,5"}, "iPad 6th Gen (WiFi)"},
        {{"iPad7,6"}, "iPad 6th Gen (Cellular)"},
        {{"iPad7,1"}, "iPad Pro 12.9 inch 2nd Gen (WiFi)"},
        {{"iPad7,2"}, "iPad Pro 12.9 inch 2nd Gen (Cellular)"},
        {{"iPad7,3"}, "iPad Pro 10.5 inch (WiFi)"},
        {{"iPad7,4"}, "iPad Pro 10.5 inch (Cellular)"},
        {{"iPad8,1"}, "iPad Pro 11 inch 3rd Gen (WiFi)"},
        {{"iPad8,2"}, "iPad Pro 11 inch 3rd Gen (1TB, WiFi)"},
        {{"iPad8,3"}, "iPad Pro 11 inch 3rd Gen (WiFi+Cellular)"},
        {{"iPad8,4"}, "iPad Pro 11 inch 3rd Gen (1TB, WiFi+Cellular)"},
        {{"iPad8,5"}, "iPad Pro 12.9 inch 3rd Gen (WiFi)"},
        {{"iPad8,6"}, "iPad Pro 12.9 inch 3rd Gen (1TB, WiFi)"},
        {{"iPad8,7"}, "iPad Pro 12.9 inch 3rd Gen (WiFi+Cellular)"},
        {{"iPad8,8"}, "iPad Pro 12.9 inch 3rd Gen (1TB, WiFi+Cellular)"},
        {{"iPad8,9"}, "iPad Pro 11 inch 2nd Gen (WiFi)"},
        {{"iPad8,10"}, "iPad Pro 11 inch 2nd Gen (WiFi+Cellular)"},
        {{"iPad8,11"}, "iPad Pro 12.9 inch 4th Gen (WiFi)"},
        {{"iPad8,12"}, "iPad Pro 12.9 inch 4th Gen (WiFi+Cellular)"},
        {{"iPad11,1", "iPad11,2"}, "iPad Mini 5th Gen"},
        {{"iPad11,3", "iPad11,4"}, "iPad Air 3rd Gen"},
        {{"iPad11,6", "iPad11,7"}, "iPad 8th Gen"},
        {{"iPad12,1", "iPad12,2"}, "iPad 9th Gen"},
        {{"iPad14,1", "iPad14,2"}, "iPad Mini 6th Gen"},
        {{"iPad13,1", "iPad13,2"}, "iPad Air 4th Gen"},
        {{"iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7"}, "iPad Pro 11 inch 5th Gen"},
        {{"iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11"}, "iPad Pro 12.9 inch 5th Gen"},
        {{"iPad13,16", "iPad13,17"}, "iPad Air 5th Gen"},
        {{"iPad13,18", "iPad13,19"}, "iPad 10th Gen"},
        {{"iPad14,3-A", "iPad14,3-B", "iPad14,4-A", "iPad14,4-B"}, "iPad Pro 11 inch 4th Gen"},
        {{"iPad14,5-A", "iPad14,5-B", "iPad14,6-A", "iPad14,6-B"}, "iPad Pro 12.9 inch 6th Gen"},
        {{"AppleTV2,1"}, "Apple TV 2G"},
        {{"AppleTV3,1"}, "Apple TV 3"},
        {{"AppleTV3,2"}, "Apple TV 3 (2013)"},
        {{"i386", "x86_64"}, "Simulator"},
    };
    return table;
}

// Prefers the live insets of the app delegate's window. With no delegate, or before it has a
// window, the insets of the current device profile stand in, so callers get a usable value early
// in launch; the two sources may differ, so an answer can change once the window exists.
platform::graphics::EdgeInsets windowInsets() {
    if (auto delegate = Application::shared().delegate(); delegate && delegate->window)
        return delegate->window->safeAreaInsets();
    return DeviceProfile::current().safeAreaInsets;
}

} // namespace

// The comparison is strict: a top inset of 20 gives false, 44 gives true. It tests the inset and
// not the model, so it follows the same window-then-profile choice as the inset getters.
bool DeviceDetector::hasNotch() {
    return windowInsets().top > 20;
}

// The idiom is asked for only after the device says it supports the question; a device that does
// not is never a pad.
bool DeviceDetector::isIPad() {
    auto& device = platform::ui::Device::current();
    return device.respondsToUserInterfaceIdiom() &&
           device.userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad;
}

// A device that cannot report an idiom counts as a phone, the mirror of the test in isIPad, so the
// two never both hold. They can both be false, for an idiom that is neither Pad nor Phone, so
// !isIPad() does not mean isIPhone().
bool DeviceDetector::isIPhone() {
    auto& device = platform::ui::Device::current();
    return !device.respondsToUserInterfaceIdiom() ||
           device.userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Phone;
}

double DeviceDetector::safeAreaTopInset() {
    return windowInsets().top;
}

double DeviceDetector::safeAreaBottomInset() {
    return windowInsets().bottom;
}

// Shifting right by 20 divides by 1,048,576 and drops the remainder, giving whole MiB.
bool DeviceDetector::spaceAvailableToSavePhoto() {
    std::uint64_t totalMiB = DeviceProfile::totalBytes() >> 20;
    std::uint64_t freeMiB = DeviceProfile::freeBytes() >> 20;
    // Disk sizes describe the user's machine; they stay out of normal logs.
    platform::foundation::log::logf(platform::foundation::log::Level::Debug,
                                    "Memory Capacity of %llu MiB with %llu MiB Free memory available.",
                                    static_cast<unsigned long long>(totalMiB),
                                    static_cast<unsigned long long>(freeMiB));
    // Exactly 200 MiB is not enough, and neither is 200.9, which was already cut to 200. The
    // smallest amount that passes is 201 MiB, or 210,763,776 bytes.
    return freeMiB > 200;
}

std::string DeviceDetector::getDevicePlatform() {
    return platform::ui::Device::current().hardwareModel();
}

// For example, a device reporting iPhone9,3 comes out as "iPhone 7".
std::string DeviceDetector::getDevicePlatformString() {
    return productNameForIdentifier(getDevicePlatform());
}

// Walks the rows in order and compares whole strings, case included, so a partial identifier does
// not match. An identifier absent from the table comes back unchanged, so the result may be a raw
// model code instead of a product name, and a new device needs a row here to get its name.
std::string DeviceDetector::productNameForIdentifier(const std::string& identifier) {
    for (const auto& row : modelTable())
        for (const char* id : row.identifiers)
            if (identifier == id) return row.name;
    return identifier;
}

// Adds up the identifiers of all rows, so a row that lists several counts several times: the
// "iPhone 4" row adds 3 here but 1 to modelTableRowCount. A repeated identifier would be counted
// again.
std::size_t DeviceDetector::modelTableIdentifierCount() {
    std::size_t n = 0;
    for (const auto& row : modelTable())
        n += row.identifiers.size();
    return n;
}

// Counts rows, not distinct names, so the two "iPad 2" rows add 2.
std::size_t DeviceDetector::modelTableRowCount() {
    return modelTable().size();
}

} // namespace tintora
