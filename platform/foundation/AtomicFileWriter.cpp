#include "platform/foundation/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::foundation {

namespace fs = std::filesystem;

AtomicFileWriter::AtomicFileWriter(fs::path path) : m_path(std::move(path)) {
    if (m_path.filename().empty()) {
        m_error = "no file name in " + m_path.string();
        return;
    }
    fs::path dir = m_path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        m_error = "cannot create " + dir.string() + ": " + ec.message();
        return;
    }
    m_temp = (dir / ("." + m_path.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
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
    const std::size_t start = m_size;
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
    // Start this piece on its way to the disk now; commit's flush then waits only for the rest.
    // A hint only: where the call is not supported the flush does all the work.
    if (m_size > start)
        ::sync_file_range(m_fd, static_cast<off_t>(start), static_cast<off_t>(m_size - start),
                          SYNC_FILE_RANGE_WRITE);
    return true;
}

bool AtomicFileWriter::commit() {
    if (m_fd < 0) return false;
    if (::fsync(m_fd) != 0) return fail("cannot flush " + m_path.string());
    struct stat old {};
    mode_t mode = (::stat(m_path.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;
    ::fchmod(m_fd, mode);
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return fail("cannot close " + m_path.string());
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) return fail("cannot replace " + m_path.string());
    m_temp.clear();
    fs::path dir = m_path.parent_path();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd); // makes the rename itself durable
        ::close(dfd);
    }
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
