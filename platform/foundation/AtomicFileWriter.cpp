#include "platform/foundation/AtomicFileWriter.h"

#include "platform/foundation/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {

// One folder's flushes: `started` counts flushes begun, `finished` the last one done.
struct FolderFlushState {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t started = 0;
    std::uint64_t finished = 0;
    bool running = false;
};

std::shared_ptr<FolderFlushState> atomicWriterFolderState(const std::string& dir) {
    // Kept for the whole process: a pool thread may still commit while statics are destroyed.
    static auto* mapMutex = new std::mutex;
    static auto* states = new std::map<std::string, std::shared_ptr<FolderFlushState>>;
    std::lock_guard lock(*mapMutex);
    auto& state = (*states)[dir];
    if (!state) state = std::make_shared<FolderFlushState>();
    return state;
}

void fsyncFolder(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Returns once a flush of `dir` that began after this call has finished (a group commit:
// callers that arrive while a flush runs are all served by the next one).
void flushFolderShared(const std::string& dir) {
    auto state = atomicWriterFolderState(dir);
    std::unique_lock lock(state->mutex);
    // A flush begun from now on covers this caller's rename.
    const std::uint64_t needed = state->started + 1;
    while (state->finished < needed) {
        if (state->running) {
            state->cv.wait(lock);
            continue;
        }
        state->running = true;
        const std::uint64_t flush = ++state->started;
        lock.unlock();
        fsyncFolder(dir);
        lock.lock();
        state->running = false;
        state->finished = flush;
        state->cv.notify_all();
    }
}

// Creates `prefix` + six random characters exclusively, with the mode open(2) gives a new
// file (0666 less the umask): unlike mkstemp's 0600, the result is what the user's umask
// asks for, and never more. -1 when no name could be made.
int createTempBeside(const std::string& prefix, std::string& made) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            made = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(fs::path path) : m_path(std::move(path)) {
    if (m_path.filename().empty()) {
        m_error = "no file name in " + m_path.string();
        return;
    }
    // Never into a folder (of the sandbox) that a planted link leads elsewhere.
    Sandbox::setAsideLink(m_path);
    fs::path dir = m_path.parent_path();
    if (dir.empty()) dir = ".";
    if (std::string why; !Sandbox::createFolder(dir, &why)) {
        m_error = "cannot create " + dir.string() + ": " + why;
        return;
    }
    m_fd = createTempBeside((dir / ("." + m_path.filename().string() + ".")).string(), m_temp);
    if (m_fd < 0) {
        m_temp.clear();
        fail("cannot create a temp file in " + dir.string());
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

bool AtomicFileWriter::fail(const std::string& what) {
    if (m_error.empty()) m_error = what + ": " + std::strerror(errno);
    abandon();
    return false;
}

bool AtomicFileWriter::append(const std::uint8_t* data, std::size_t size) {
    if (m_fd < 0) return false;
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + m_path.string());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        m_size += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (m_fd < 0) return false;
    if (::fsync(m_fd) != 0) return fail("cannot flush " + m_path.string());
    m_times.flushed = std::chrono::steady_clock::now();
    // A replaced file keeps its permissions (never setuid, setgid or sticky bits); a new one
    // has the umask's from its creation. A link at the name was planted, not written by us:
    // it is set aside and gives no mode.
    struct stat old {};
    if (::lstat(m_path.c_str(), &old) == 0) {
        if (S_ISREG(old.st_mode))
            ::fchmod(m_fd, old.st_mode & 0777);
        else if (S_ISLNK(old.st_mode))
            Sandbox::setAsideLink(m_path);
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return fail("cannot close " + m_path.string());
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) return fail("cannot replace " + m_path.string());
    m_temp.clear();
    m_times.renamed = std::chrono::steady_clock::now();
    fs::path dir = m_path.parent_path();
    if (dir.empty()) dir = ".";
    flushFolderShared(dir.string()); // makes the rename itself durable
    m_times.folderFlushed = std::chrono::steady_clock::now();
    return true;
}

void AtomicFileWriter::abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace platform::foundation
