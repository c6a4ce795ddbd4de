#include "platform/foundation/SandboxLock.h"

#include "platform/foundation/Sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {

std::mutex g_sandboxLocksMutex;
// Folder (made absolute and normal) → the descriptor that holds its lock, kept open for the
// process's life: closing it would let the lock go.
std::map<std::string, int>& sandboxLocksHeld() {
    static std::map<std::string, int> held;
    return held;
}

std::string sandboxLockKey(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    return (ec ? folder : absolute).lexically_normal().string();
}

std::string sandboxLockHolder(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return {};
    // The file may name a process that has ended (the lock is then held by one that
    // inherited it, or the holder could not write its own id): such an id names nobody.
    const pid_t pid = static_cast<pid_t>(std::stol(text));
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return {};
    return text;
}

} // namespace

SandboxLock::Outcome SandboxLock::acquire(const fs::path& folder, std::string* detail) {
    const std::string key = sandboxLockKey(folder);
    std::lock_guard lock(g_sandboxLocksMutex);
    if (sandboxLocksHeld().count(key)) return Outcome::Held;
    const fs::path file = fs::path(key) / kFileName;
    // Never through a link, and never on a folder (which cannot be opened to write and so
    // would leave the folder unlocked): the lock is this folder's own plain file, and
    // anything else at its name is set aside first. A plain file with other names (a hard
    // link to a file elsewhere) is not the folder's own either: writing the process id into
    // it would overwrite that file. What the open found is checked on the open descriptor,
    // so nothing put at the name after the check is written to.
    int fd = -1;
    bool writable = false;
    for (int attempt = 0; fd < 0; ++attempt) {
        Sandbox::setAsideUnlessPlainFile(file);
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        writable = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (detail)
                *detail = "the lock file " + file.string() + " cannot be opened: " + std::strerror(errno);
            return Outcome::Unavailable;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) break;
        ::close(fd);
        fd = -1;
        // Set aside on the next turn; something that keeps coming back is given up on.
        if (attempt == 2) {
            if (detail) *detail = "the lock file " + file.string() + " is not this folder's own file";
            return Outcome::Unavailable;
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            if (detail) {
                const std::string holder = sandboxLockHolder(fd);
                *detail = holder.empty() ? "another process holds " + file.string()
                                         : "process " + holder + " holds " + file.string();
            }
            ::close(fd);
            return Outcome::HeldElsewhere;
        }
        if (detail) *detail = "the lock file " + file.string() + " cannot be locked: " + std::strerror(error);
        ::close(fd);
        return Outcome::Unavailable;
    }
    if (writable) {
        // Who holds it, for the message a second app shows.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    }
    sandboxLocksHeld()[key] = fd;
    return Outcome::Held;
}

bool SandboxLock::isHeld(const fs::path& folder) {
    const std::string key = sandboxLockKey(folder);
    std::lock_guard lock(g_sandboxLocksMutex);
    return sandboxLocksHeld().count(key) > 0;
}

} // namespace platform::foundation
