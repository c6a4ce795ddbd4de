/*
 * Builds the three built-in device profiles and keeps the one in force, together with an optional
 * source for the free-space figure. The current profile and the source are process-wide and are
 * reached under g_mutex. Disk figures come from the sandbox when its header is there at compile
 * time, and otherwise from statvfs on "/".
 */
#include "platform/ui/DeviceProfile.h"

#if __has_include("platform/foundation/Sandbox.h")
#include "platform/foundation/Sandbox.h"
#define TINTORA_HAS_SANDBOX 1
#endif

#include <mutex>
#include <sys/statvfs.h>

namespace platform::ui {

namespace {
std::mutex g_mutex;
// Built on first use, so the current profile is the phone until setCurrent replaces it.
DeviceProfile& currentStorage() {
    static DeviceProfile p = DeviceProfile::phone();
    return p;
}
std::function<std::optional<std::uint64_t>()>& freeSource() {
    static std::function<std::optional<std::uint64_t>()> f;
    return f;
}
} // namespace

DeviceProfile DeviceProfile::phone() {
    DeviceProfile p;
    p.name = "phone";
    p.screenSize = {375, 667};
    p.scale = 2;
    p.idiom = UserInterfaceIdiom::Phone;
    p.safeAreaInsets = {20, 0, 0, 0};
    p.keyboardHeight = 216;
    p.model = "iPhone10,4";
    p.localizedModel = "iPhone";
    return p;
}

DeviceProfile DeviceProfile::notch() {
    DeviceProfile p;
    p.name = "notch";
    p.screenSize = {390, 844};
    p.scale = 3;
    p.idiom = UserInterfaceIdiom::Phone;
    p.safeAreaInsets = {47, 0, 34, 0};
    // The letter keys plus the bar over the home indicator.
    p.keyboardHeight = 291;
    p.model = "iPhone13,2";
    p.localizedModel = "iPhone";
    return p;
}

DeviceProfile DeviceProfile::pad() {
    DeviceProfile p;
    p.name = "pad";
    p.screenSize = {820, 1180};
    p.scale = 2;
    p.idiom = UserInterfaceIdiom::Pad;
    p.safeAreaInsets = {24, 0, 20, 0};
    p.keyboardHeight = 320;
    p.model = "iPad13,18";
    p.localizedModel = "iPad";
    return p;
}

std::optional<DeviceProfile> DeviceProfile::named(const std::string& name) {
    if (name == "phone") return phone();
    if (name == "notch") return notch();
    if (name == "pad") return pad();
    return std::nullopt;
}

const DeviceProfile& DeviceProfile::current() {
    std::lock_guard lock(g_mutex);
    return currentStorage();
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    std::lock_guard lock(g_mutex);
    currentStorage() = profile;
}

// An empty function removes the installed source again.
void DeviceProfile::setFreeSpaceSource(std::function<std::optional<std::uint64_t>()> source) {
    std::lock_guard lock(g_mutex);
    freeSource() = std::move(source);
}

std::uint64_t DeviceProfile::freeBytes() {
    {
        // The source runs with this non-recursive mutex held, so it must not call current,
        // setCurrent or setFreeSpaceSource. A source that returns nullopt falls through to the
        // real figure.
        std::lock_guard lock(g_mutex);
        if (freeSource())
            if (auto v = freeSource()()) return *v;
    }
#ifdef TINTORA_HAS_SANDBOX
    return foundation::Sandbox::freeBytes();
#else
    struct statvfs s {};
    if (statvfs("/", &s) != 0) return 0;
    // Blocks times block size: 1000 available blocks of 4096 bytes give 4096000. The cast comes
    // first so that the product is computed in 64 bits.
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
#endif
}

std::uint64_t DeviceProfile::totalBytes() {
#ifdef TINTORA_HAS_SANDBOX
    return foundation::Sandbox::totalBytes();
#else
    struct statvfs s {};
    if (statvfs("/", &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_blocks) * s.f_frsize;
#endif
}

} // namespace platform::ui
