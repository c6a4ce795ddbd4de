#include "platform/foundation/Sandbox.h"

#include "platform/foundation/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {
std::mutex g_sandboxMutex;
Sandbox::Path g_root; // empty: the default
std::atomic<std::uint64_t> g_generation{1};
std::optional<std::uint64_t> g_freeOverride;

Sandbox::Path defaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "NewTintora";
    const char* home = std::getenv("HOME");
    fs::path base = (home && *home) ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / "NewTintora";
}

} // namespace

void Sandbox::setRoot(const Path& root) {
    std::lock_guard lock(g_sandboxMutex);
    g_root = root;
    ++g_generation;
}

Sandbox::Path Sandbox::root() {
    Path r;
    {
        std::lock_guard lock(g_sandboxMutex);
        r = g_root.empty() ? defaultRoot() : g_root;
    }
    std::error_code ec;
    fs::create_directories(r, ec);
    return r;
}

std::uint64_t Sandbox::generation() {
    return g_generation.load();
}

Sandbox::Path Sandbox::folder(const Path& relative) {
    Path p = root() / relative;
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

Sandbox::Path Sandbox::documents() {
    return folder("Documents");
}
Sandbox::Path Sandbox::library() {
    return folder("Library");
}
Sandbox::Path Sandbox::caches() {
    return folder(Path("Library") / "Caches");
}
Sandbox::Path Sandbox::preferences() {
    return folder(Path("Library") / "Preferences");
}
Sandbox::Path Sandbox::applicationSupport() {
    return folder(Path("Library") / "Application Support");
}
Sandbox::Path Sandbox::tmp() {
    return folder("tmp");
}

std::uint64_t Sandbox::freeBytes() {
    {
        std::lock_guard lock(g_sandboxMutex);
        if (g_freeOverride) return *g_freeOverride;
    }
    struct statvfs st {};
    if (::statvfs(root().c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::uint64_t Sandbox::totalBytes() {
    struct statvfs st {};
    if (::statvfs(root().c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
}

void Sandbox::setFreeSpaceOverride(std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(g_sandboxMutex);
    g_freeOverride = bytes;
}

bool Sandbox::writeFileAtomically(const Path& path, std::string_view bytes, std::string* error) {
    return writeFileAtomically(path, Data(bytes.begin(), bytes.end()), error);
}

bool Sandbox::writeFileAtomically(const Path& path, const Data& bytes, std::string* error) {
    AtomicFileWriter file(path);
    if (file.append(bytes.data(), bytes.size()) && file.commit()) return true;
    if (error) *error = file.error();
    return false;
}

std::optional<Data> Sandbox::readFile(const Path& path, std::string* error) {
    std::error_code ec;
    std::ifstream in;
    if (!fs::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    Data out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    return out;
}

} // namespace platform::foundation
