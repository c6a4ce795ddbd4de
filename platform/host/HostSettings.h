#pragma once
// What the host was started with, for the parts of the platform layer that depend on it
// (the photo library's folder, the device, whether a window is shown). The host fills it
// in before launch; other modules only read it.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform::host {

class HostSettings {
public:
    static HostSettings& shared();

    // The photo library's folder: the one given with --photo-library, else the user's Pictures
    // folder; empty when the sandbox's seeded sample library is used.
    std::filesystem::path photoLibraryPath() const;
    void setPhotoLibraryPath(const std::filesystem::path& path);

    // The device profile name ("phone", "notch", "pad").
    std::string deviceName() const;
    void setDeviceName(const std::string& name);

    bool isHeadless() const;
    void setHeadless(bool headless);

    // Back to the defaults (tests).
    void reset();

private:
    HostSettings() = default;
    mutable std::mutex m_mutex;
    std::filesystem::path m_photoLibraryPath;
    std::string m_deviceName = "phone";
    bool m_headless = false;
};

} // namespace platform::host
