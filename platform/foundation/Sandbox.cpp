#include "platform/foundation/Sandbox.h"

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

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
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
    auto failWith = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (path.filename().empty()) return failWith("no file name in " + path.string());
    Path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return failWith("cannot create " + dir.string() + ": " + ec.message());

    std::string templ = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) return failWith(errnoText("cannot create a temp file in " + dir.string()));
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    std::string message = ok ? "" : errnoText("cannot write " + path.string());
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        message = errnoText("cannot flush " + path.string());
    }
    // Keep the permissions of a file we replace; new files get the usual 0644.
    struct stat old {};
    mode_t mode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;
    if (ok) ::fchmod(fd, mode);
    if (::close(fd) != 0 && ok) {
        ok = false;
        message = errnoText("cannot close " + path.string());
    }
    if (ok && ::rename(templ.c_str(), path.c_str()) != 0) {
        ok = false;
        message = errnoText("cannot replace " + path.string());
    }
    if (!ok) {
        ::unlink(templ.c_str());
        return failWith(message);
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd); // makes the rename itself durable
        ::close(dfd);
    }
    return true;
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
