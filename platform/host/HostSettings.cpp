/*
 * Keeps the start-up choices in one process-wide object; the getters and setters share one mutex,
 * so a thread reading while another writes gets a whole value.
 */
#include "platform/host/HostSettings.h"

namespace platform::host {

HostSettings& HostSettings::shared() {
    static HostSettings settings;
    return settings;
}

// Returned by value, since a reference would be read after the lock is gone.
std::filesystem::path HostSettings::photoLibraryPath() const {
    std::lock_guard lock(m_mutex);
    return m_photoLibraryPath;
}

void HostSettings::setPhotoLibraryPath(const std::filesystem::path& path) {
    std::lock_guard lock(m_mutex);
    m_photoLibraryPath = path;
}

std::string HostSettings::deviceName() const {
    std::lock_guard lock(m_mutex);
    return m_deviceName;
}

void HostSettings::setDeviceName(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_deviceName = name;
}

bool HostSettings::isHeadless() const {
    std::lock_guard lock(m_mutex);
    return m_headless;
}

void HostSettings::setHeadless(bool headless) {
    std::lock_guard lock(m_mutex);
    m_headless = headless;
}

// The values must match the member initialisers in the class, or a reset object would differ from
// a fresh one.
void HostSettings::reset() {
    std::lock_guard lock(m_mutex);
    m_photoLibraryPath.clear();
    m_deviceName = "phone";
    m_headless = false;
}

} // namespace platform::host
