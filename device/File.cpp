/*
 * Carries out whole-file operations on the path of one URL and reports failure through return
 * values. Contents pass through Sandbox in both directions, and a copy is a full read followed by
 * an atomic write. The backup mark is an extended attribute, with a mutex-guarded set of paths
 * standing in where the file system refuses one, so the query consults both.
 */
#include "device/File.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/xattr.h>

namespace tintora {

namespace fs = std::filesystem;
using platform::foundation::Data;
using platform::foundation::Sandbox;
namespace log = platform::foundation::log;

namespace {
// Paths marked while the file system refused extended attributes.
std::mutex g_recordedMutex;
// Callers must hold g_recordedMutex for as long as they use the returned set.
std::set<std::string>& recordedExclusions() {
    static std::set<std::string> s;
    return s;
}
} // namespace

std::optional<Data> File::read() const {
    std::error_code ec;
    if (!fs::is_regular_file(path(), ec)) return std::nullopt;
    return Sandbox::readFile(path());
}

bool File::writeFrom(const Data& data) const {
    std::string error;
    if (!Sandbox::writeFileAtomically(path(), data, &error)) {
        log::error("File write failed: " + error);
        return false;
    }
    return true;
}

// The source is fully in memory before the write starts, so an unreadable source leaves this file
// untouched.
bool File::writeFrom(const File& other, std::size_t) const {
    auto data = other.read();
    if (!data) return false;
    return writeFrom(*data);
}

bool File::excludeFromBackup(bool exclude) const {
    const std::string p = path();
    std::error_code ec;
    if (!fs::exists(p, ec)) return false;
    int rc = 0;
    if (exclude) {
        rc = ::setxattr(p.c_str(), kBackupAttribute, "1", 1, 0);
    } else {
        rc = ::removexattr(p.c_str(), kBackupAttribute);
        // Removing a mark that was not there counts as success, so clearing twice is harmless.
        if (rc != 0 && errno == ENODATA) rc = 0;
    }
    if (rc == 0) return true;
    if (errno == ENOTSUP || errno == EPERM) {
        std::lock_guard<std::mutex> lock(g_recordedMutex);
        if (exclude)
            recordedExclusions().insert(p);
        else
            recordedExclusions().erase(p);
        return true;
    }
    log::error("excludeFromBackup failed for a file");
    return false;
}

bool File::isExcludedFromBackup() const {
    const std::string p = path();
    char value[4];
    if (::getxattr(p.c_str(), kBackupAttribute, value, sizeof value) > 0) return true;
    std::lock_guard<std::mutex> lock(g_recordedMutex);
    return recordedExclusions().count(p) > 0;
}

bool File::exist() const {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link exists here and deleteFile
    // can remove it.
    return fs::exists(fs::symlink_status(path(), ec));
}

bool File::deleteFile() const {
    if (!exist()) return false;
    std::error_code ec;
    // A directory goes with everything inside it; a symbolic link goes without its target.
    fs::remove_all(path(), ec);
    if (ec) {
        log::error(ec.message());
        return false;
    }
    return true;
}

} // namespace tintora
