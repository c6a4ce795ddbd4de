/*
 * Gives the app one folder tree for its files and moves symbolic links found in the way aside.
 * Folder requests resolve the root under a lock, then create the path part by part; opening and
 * copying go through setAsideLink, which renames a link and records it until takeSetAside collects
 * it. Reading runs from openForReading through readInPieces to readFile under one size limit.
 * g_sandboxMutex is not recursive and root() takes it, so it must be released before any call that
 * reaches root().
 */
#include "platform/foundation/Sandbox.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {
// Guards g_root and g_freeOverride.
std::mutex g_sandboxMutex;
Sandbox::Path g_root; // empty: the default
std::atomic<std::uint64_t> g_generation{1};
std::optional<std::uint64_t> g_freeOverride;
// Guards the records below; separate from g_sandboxMutex, so the two are not held together.
std::mutex g_setAsideMutex;
// Path → what was set aside there, until asked for.
std::map<std::string, Sandbox::SetAside>& setAsideRecords() {
    static std::map<std::string, Sandbox::SetAside> records;
    return records;
}

// A relative XDG_DATA_HOME is ignored, as an empty one is. With HOME=/home/u the base is
// /home/u/.local/share; without HOME the temporary folder takes its place.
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
    // Counts calls, not changes: setting the same root again also gives a new generation.
    ++g_generation;
}

Sandbox::Path Sandbox::root() {
    Path r;
    {
        std::lock_guard lock(g_sandboxMutex);
        r = g_root.empty() ? defaultRoot() : g_root;
    }
    // Created outside the lock, and a failure is dropped: the returned path may not exist, and the
    // caller finds out when using it.
    std::error_code ec;
    fs::create_directories(r, ec);
    return r;
}

std::uint64_t Sandbox::generation() {
    return g_generation.load();
}

// Returns the path even when createFolder fails, so a later open or write reports the error.
Sandbox::Path Sandbox::folder(const Path& relative) {
    Path p = root() / relative;
    createFolder(p);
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

std::optional<Sandbox::VolumeSpace> Sandbox::volumeSpace(const Path& path, std::error_code& error) {
    error.clear();
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // f_bavail counts the blocks an ordinary user may still fill, without those reserved for root.
    // Both counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4,096,000. They are
    // widened before multiplying so the product does not overflow where the fields are 32 bits
    // wide.
    VolumeSpace space{static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize,
                      static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize};
    std::lock_guard lock(g_sandboxMutex);
    // Replaces only the free room; the total stays the real one, and a path that cannot be queried
    // has failed already.
    if (g_freeOverride) space.freeBytes = *g_freeOverride;
    return space;
}

namespace {
std::optional<Sandbox::VolumeSpace> rootVolume() {
    std::error_code error;
    auto space = Sandbox::volumeSpace(Sandbox::root(), error);
    if (!space)
        log::warning("Sandbox: the volume's size and free room could not be read (error " +
                     std::to_string(error.value()) + ": " + error.message() + ")");
    return space;
}
} // namespace

std::uint64_t Sandbox::freeBytes() {
    {
        // This scope ends the lock before rootVolume, which takes the same mutex twice, in root()
        // and in volumeSpace. The override answers without touching the disk.
        std::lock_guard lock(g_sandboxMutex);
        if (g_freeOverride) return *g_freeOverride;
    }
    const auto space = rootVolume();
    // 0 also stands for a volume that could not be read; the log tells the two apart.
    return space ? space->freeBytes : 0;
}

std::uint64_t Sandbox::totalBytes() {
    const auto space = rootVolume();
    return space ? space->totalBytes : 0;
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
    // Commit is reached only when the whole append succeeded.
    if (file.append(bytes.data(), bytes.size()) && file.commit()) return true;
    if (error) *error = file.error();
    return false;
}

// True means no link stands at the name any more, also when nothing stands there; false means a
// link could not be moved. After a parent folder was moved aside the path below it is gone, so a
// caller that wants to create a file must make the folders again.
bool Sandbox::setAsideLink(const Path& path) {
    struct stat st {};
    // The folders between the sandbox's root and the name are the app's too: a link among
    // them would lead the name outside just the same.
    const Path normal = path.lexically_normal();
    const Path relative = normal.lexically_relative(root().lexically_normal());
    // A path outside the root skips the walk over its folders; only its last name is checked.
    if (!relative.empty() && *relative.begin() != "..") {
        Path folder = root();
        // Goes from the root downwards and stops before the last part: for Library/Caches/a it
        // checks Library, then Library/Caches. A missing folder ends the walk, since nothing can
        // stand below it.
        for (auto it = relative.begin(); it != relative.end() && std::next(it) != relative.end(); ++it) {
            folder /= *it;
            if (::lstat(folder.c_str(), &st) != 0) break;
            if (S_ISLNK(st.st_mode) && !setAsideLink(folder)) return false;
        }
    }
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    return moveAsideDamaged(path, "A symbolic link");
}

bool Sandbox::setAsideUnlessPlainFile(const Path& path) {
    if (!setAsideLink(path)) return false;
    struct stat st {};
    // A missing name is fine. A link count above 1 means the same contents have another name,
    // which writing in place would change too.
    if (::lstat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_nlink == 1)) return true;
    return moveAsideDamaged(path, S_ISDIR(st.st_mode)   ? "A folder"
                                  : S_ISREG(st.st_mode) ? "A file with other names (a hard link)"
                                                        : "A special file");
}

bool Sandbox::moveAsideDamaged(const Path& path, const std::string& what) {
    struct stat st {};
    // A name for people looking at the folder, so it is the wall-clock time.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = path.string() + ".damaged-" + stamp;
    std::string aside = base;
    // rename silently replaces an existing file, so a free name is searched first: the second item
    // within one second ends in -1, the third in -2. lstat also counts a dangling link as taken.
    for (int n = 1; ::lstat(aside.c_str(), &st) == 0; ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code linkError;
    // Read before the rename, while the link is still at this name. For anything but a link this
    // fails, and the record below gets an empty target.
    const Path linkedTo = fs::read_symlink(path, linkError);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        log::error(what + " stands at " + path.filename().string() +
                   " and cannot be moved aside: " + std::strerror(errno));
        return false;
    }
    log::warning(what + " stood at " + path.filename().string() + "; it was moved aside to " +
                 fs::path(aside).filename().string());
    std::lock_guard lock(g_setAsideMutex);
    // Keyed by the normalized path, as takeSetAside looks it up; a newer record replaces one
    // nobody collected.
    setAsideRecords()[path.lexically_normal().string()] = {aside, linkError ? Path() : linkedTo};
    return true;
}

// Hands each record out once: the entry is erased, so a second call gives nullopt.
std::optional<Sandbox::SetAside> Sandbox::takeSetAside(const Path& path) {
    std::lock_guard lock(g_setAsideMutex);
    auto it = setAsideRecords().find(path.lexically_normal().string());
    if (it == setAsideRecords().end()) return std::nullopt;
    SetAside record = std::move(it->second);
    setAsideRecords().erase(it);
    return record;
}

// Inside the root, each part is opened relative to its already open parent and without following
// links, so the walk stays in the folders it has checked even if a path is renamed meanwhile. At
// most one folder of the walk stays open between steps.
bool Sandbox::createFolder(const Path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const Path base = root().lexically_normal();
    const Path relative = path.lexically_normal().lexically_relative(base);
    std::error_code ec;
    if (relative.empty() || *relative.begin() == "..") {
        // Not the app's: made as asked.
        fs::create_directories(path, ec);
        if (!fs::is_directory(path, ec)) return fail("cannot create the folder " + path.string());
        return true;
    }
    int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("cannot open the app's folder: " + std::string(std::strerror(errno)));
    Path walked = base;
    for (const auto& part : relative) {
        // The root itself gives the relative path ".", so nothing is left to create.
        if (part.empty() || part == ".") continue;
        walked /= part;
        auto openPart = [&] {
            return ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        };
        int next = openPart();
        // With O_DIRECTORY and O_NOFOLLOW a link may show up as either error, and a plain file
        // gives ENOTDIR too; the fstatat below tells them apart.
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat st {};
            if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                if (!setAsideLink(walked)) {
                    ::close(dir);
                    return fail("a symbolic link stands at " + part.string() + " and cannot be set aside");
                }
                // The link's name is free now, so this normally fails with ENOENT and the next
                // step creates a real folder.
                next = openPart();
            } else {
                // fstatat may have changed errno; this restores the reason for the message below.
                errno = ENOTDIR;
            }
        }
        if (next < 0 && errno == ENOENT) {
            // EEXIST means another thread or process made the name first; opening it again decides
            // whether it is a usable folder.
            if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) {
                const std::string why = std::strerror(errno);
                ::close(dir);
                return fail("cannot create the folder " + part.string() + ": " + why);
            }
            next = openPart();
        }
        if (next < 0) {
            // Saved before close, which may overwrite errno.
            const std::string why = std::strerror(errno);
            ::close(dir);
            return fail("cannot open the folder " + part.string() + ": " + why);
        }
        ::close(dir);
        dir = next;
    }
    ::close(dir);
    return true;
}

// Returns a descriptor the caller must close, or -1 with errno set, as open does. O_NOFOLLOW
// covers only the last name, so links among the folders are left to setAsideLink.
int Sandbox::openNoFollow(const Path& path, int flags, unsigned mode) {
    if (!setAsideLink(path)) {
        errno = ELOOP;
        return -1;
    }
    if ((flags & O_CREAT) && !path.parent_path().empty()) {
        createFolder(path.parent_path()); // where a folder link was set aside
    }
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

// Opens and checks the source before touching the destination, so an unreadable source leaves the
// old file in place. The source's mode is not carried over.
bool Sandbox::copyFile(const Path& from, const Path& to, std::string* error) {
    auto fail = [&](const std::string& what, int out) {
        // The message is built first, because close and unlink may change errno. A non-negative
        // `out` is a copy begun here: it is closed and the partial file removed.
        const std::string why = what + ": " + std::strerror(errno);
        if (out >= 0) {
            ::close(out);
            ::unlink(to.c_str());
        }
        if (error) *error = why;
        return false;
    };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail("cannot read " + from.filename().string(), -1);
    struct stat source {};
    if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        ::close(in);
        // fstat may have succeeded, leaving no meaningful errno for the message.
        errno = EINVAL;
        return fail(from.filename().string() + " is not a file", -1);
    }
    // Unlinked first, so a replaced file does not keep its mode either.
    if (!setAsideLink(to) || (::unlink(to.c_str()) != 0 && errno != ENOENT)) {
        ::close(in);
        return fail("cannot replace " + to.filename().string(), -1);
    }
    const int out = openNoFollow(to, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        ::close(in);
        return fail("cannot create " + to.filename().string(), -1);
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(in);
            return fail("cannot read " + from.filename().string(), out);
        }
        if (got == 0) break;
        // write may take less than asked: of 1000 bytes, 600 may go first and the other 400 from
        // offset 600. A result of 0 counts as failure, or the loop might never end.
        for (ssize_t at = 0; at < got;) {
            const ssize_t n = ::write(out, buffer.data() + at, static_cast<std::size_t>(got - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(in);
                return fail("cannot write " + to.filename().string(), out);
            }
            at += n;
        }
    }
    ::close(in);
    // A delayed write error can surface only here, so close decides the result. The descriptor is
    // spent either way and must not be closed again, hence -1.
    if (::close(out) != 0) return fail("cannot write " + to.filename().string(), -1);
    return true;
}

// On success the caller owns the descriptor, and `size` holds the length at opening; on failure
// `size` is untouched.
int Sandbox::openForReading(const Path& path, std::string* error, std::uint64_t maxBytes,
                            std::uint64_t* size) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    // Inside the app's folder a link is planted damage: never read through (the packaged
    // resources, outside it, may be links).
    const std::string inside = root().lexically_normal().string() + "/";
    if (path.lexically_normal().string().rfind(inside, 0) == 0) {
        struct stat before {};
        // Noted before the link is moved, as the name is empty afterwards. The read fails even
        // when setting aside worked.
        const bool linked = ::lstat(path.c_str(), &before) == 0 && S_ISLNK(before.st_mode);
        if (!setAsideLink(path) || linked)
            return fail("a symbolic link stood at " + path.filename().string() + "; it was set aside");
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe; fstat then
    // refuses it. Checking the descriptor rather than the path means the file checked is the file
    // read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("cannot open " + path.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("cannot open " + path.string() + ": not a file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(path.filename().string() + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// The reader works only during `consume`: it refers to locals here, and the descriptor is closed
// afterwards. It gives the bytes read, 0 at the end and -1 on failure. Stopping early is no error.
bool Sandbox::readInPieces(const Path& path,
                           const std::function<void(const PieceReader&, std::uint64_t size)>& consume,
                           std::string* error, std::uint64_t maxBytes) {
    std::uint64_t size = 0;
    const int fd = openForReading(path, error, maxBytes, &size);
    if (fd < 0) return false;
    std::uint64_t total = 0;
    std::string failure;
    const PieceReader reader = [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
        // A failure sticks: later calls give -1 without reading, and the first message is kept.
        if (!failure.empty()) return -1;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, capacity);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failure = "cannot read " + path.string();
                return -1;
            }
            // A file that grows while it is read is held to the same bound.
            total += static_cast<std::uint64_t>(got);
            // With a limit of 100, pieces of 64 and 64 bytes make 128, so the second call fails.
            // Exactly 100 passes.
            if (total > maxBytes) {
                failure = path.filename().string() + " is larger than " + std::to_string(maxBytes) + " bytes";
                return -1;
            }
            return got;
        }
    };
    consume(reader, size);
    ::close(fd);
    if (failure.empty()) return true;
    if (error) *error = failure;
    return false;
}

std::optional<Data> Sandbox::readFile(const Path& path, std::string* error, std::uint64_t maxBytes) {
    Data out;
    const bool read = readInPieces(
        path,
        [&](const PieceReader& reader, std::uint64_t size) {
            // Only a first guess at the room needed; a file that grows meanwhile still fits.
            out.reserve(static_cast<std::size_t>(size));
            char buffer[1 << 16];
            // The loop ends alike on the end of the file and on failure; readInPieces' result
            // tells them apart, and a partial buffer is then discarded.
            for (std::ptrdiff_t got; (got = reader(buffer, sizeof buffer)) > 0;)
                out.insert(out.end(), buffer, buffer + got);
        },
        error, maxBytes);
    if (!read) return std::nullopt;
    return out;
}

} // namespace platform::foundation
