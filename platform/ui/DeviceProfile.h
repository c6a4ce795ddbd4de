#pragma once
// The device the app believes it runs on: screen size in points, scale, safe area,
// interface idiom, hardware model string and where free space is read. Three profiles
// (phone, phone with notch, pad); the host picks one with `setCurrent`.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

struct DeviceProfile {
    std::string name;          // "phone", "notch", "pad"
    graphics::Size screenSize; // points, portrait
    double scale = 2;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    // False for a device that cannot report its idiom (the app then assumes a phone).
    bool answersIdiom = true;
    graphics::EdgeInsets safeAreaInsets;
    std::string model; // hardware model identifier ("iPhone10,4"; "x86_64" on a simulator)
    std::string systemName = "iOS";
    std::string systemVersion = "16.4";
    std::string localizedModel; // "iPhone", "iPad"
    std::string deviceName = "NewTintora Device";
    // Points the on-screen keyboard covers at the bottom of the portrait screen.
    double keyboardHeight = 216;

    static DeviceProfile phone(); // 375×667 @2x, top inset 20
    static DeviceProfile notch(); // 390×844 @3x, insets 47 / 34
    static DeviceProfile pad();   // 820×1180 @2x, insets 24 / 20
    // "phone", "notch" or "pad"; nullopt for another name.
    static std::optional<DeviceProfile> named(const std::string& name);

    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);

    bool isSimulator() const { return model == "x86_64" || model == "i386" || model == "arm64"; }

    // Free and total bytes of the volume holding the app's Documents (the sandbox), or of "/"
    // when no sandbox is set up; a host or test may install its own source.
    static std::uint64_t freeBytes();
    static std::uint64_t totalBytes();
    static void setFreeSpaceSource(std::function<std::optional<std::uint64_t>()> source);
};

} // namespace platform::ui
