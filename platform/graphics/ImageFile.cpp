/*
 * Opens a picture file once and serves every later read from that descriptor. open() checks the
 * file through fstat on the descriptor rather than by name, then records size, modification time,
 * the first bytes and the format detected from them. readAt, readAll and the streams from
 * openStream use pread with an explicit offset, so they do not move the descriptor's shared
 * position and can run side by side. The ImageFile owns the descriptor and a stream only borrows
 * it, so close each stream before the ImageFile goes away.
 */
#include "platform/graphics/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::graphics {

namespace {

// Enough of the start to tell every kind apart (HEIF's brands included).
constexpr std::size_t kHeadBytes = 4096;

// A stdio stream's own position over a shared descriptor.
struct StreamCookie {
    int fd;
    off64_t at = 0;
};

// Follows the fopencookie contract: the count read, 0 at the end, -1 on an error. The position
// moves only by what was really read, and a read interrupted by a signal is tried again.
ssize_t streamRead(void* cookie, char* buffer, std::size_t size) {
    auto* c = static_cast<StreamCookie*>(cookie);
    for (;;) {
        const ssize_t got = ::pread(c->fd, buffer, size, c->at);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) c->at += got;
        return got;
    }
}

int streamSeek(void* cookie, off64_t* offset, int whence) {
    auto* c = static_cast<StreamCookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = c->at;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(c->fd, &st) != 0) return -1;
        base = st.st_size;
    }
    // A target before the start is refused and leaves the position alone; one past the end is
    // accepted, and the next read there returns 0 unless the file has grown.
    const off64_t to = base + *offset;
    if (to < 0) return -1;
    c->at = to;
    *offset = to;
    return 0;
}

int streamClose(void* cookie) {
    // Frees the cookie only. Closing fd here would take the descriptor away from the ImageFile
    // that owns it.
    delete static_cast<StreamCookie*>(cookie);
    return 0;
}

} // namespace

std::optional<ImageFile> ImageFile::open(const std::string& path, OpenFailure* failure) {
    auto fail = [&](OpenFailure::Kind kind, std::string reason) -> std::optional<ImageFile> {
        if (failure) *failure = {kind, std::move(reason)};
        return std::nullopt;
    };
    // Without waiting: opening a pipe to read would wait for a writer, perhaps for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return fail(OpenFailure::Kind::Missing, "there is no such file");
        return fail(OpenFailure::Kind::Unreadable, std::string("it cannot be read: ") + std::strerror(errno));
    }
    ImageFile file;
    // From here file owns the descriptor, so each early return below closes it through the
    // destructor.
    file.m_fd = fd;
    file.m_path = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(OpenFailure::Kind::Unreadable, std::string("it cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(OpenFailure::Kind::Folder, "it is a folder, not a photo");
    if (!S_ISREG(st.st_mode)) return fail(OpenFailure::Kind::NotAFile, "it is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes)
        return fail(OpenFailure::Kind::TooLarge, "it is larger than " + std::string(kMaxBytesText) +
                                                     ", the most the app opens for a photo");
    // A plain file: its reads may block as any file's do.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.m_size = static_cast<std::uint64_t>(st.st_size);
    file.m_modified = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    file.m_head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.m_size, kHeadBytes)));
    std::size_t got = 0;
    while (got < file.m_head.size()) {
        const std::ptrdiff_t n = file.readAt(got, file.m_head.data() + got, file.m_head.size() - got);
        if (n < 0)
            return fail(OpenFailure::Kind::Unreadable,
                        std::string("it cannot be read: ") + std::strerror(errno));
        // The file became shorter after fstat; the head is cut below to the bytes really read.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    file.m_head.resize(got);
    file.m_format = ImageCodec::detectFormat(file.m_head.data(), file.m_head.size());
    return file;
}

// Leaves -1 in other so that its destructor does not close the descriptor now held here.
ImageFile::ImageFile(ImageFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_size(other.m_size),
      m_modified(other.m_modified), m_format(other.m_format), m_head(std::move(other.m_head)) {}

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_size = other.m_size;
        m_modified = other.m_modified;
        m_format = other.m_format;
        m_head = std::move(other.m_head);
    }
    return *this;
}

ImageFile::~ImageFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::ptrdiff_t ImageFile::readAt(std::uint64_t offset, void* out, std::size_t count) const {
    for (;;) {
        const ssize_t got = ::pread(m_fd, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

bool ImageFile::readAll(std::vector<std::uint8_t>& out, std::string& error) const {
    out.clear();
    // Only a first guess: the loop reads until the end of the file, whatever size was found at
    // opening, with out.size() as the next offset.
    out.reserve(static_cast<std::size_t>(m_size));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const std::ptrdiff_t got = readAt(out.size(), buffer, sizeof buffer);
        if (got < 0) {
            error = m_path + ": " + std::strerror(errno);
            out.clear();
            return false;
        }
        if (got == 0) return true;
        // A file that grows while it is read is held to the same bound.
        if (out.size() + static_cast<std::size_t>(got) > kMaxBytes) {
            error = m_path + ": larger than " + kMaxBytesText;
            out.clear();
            return false;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
}

std::FILE* ImageFile::openStream() const {
    auto* cookie = new StreamCookie{m_fd};
    std::FILE* stream = ::fopencookie(cookie, "rb", {streamRead, nullptr, streamSeek, streamClose});
    // When fopencookie fails it does not call the close function, so the cookie is freed here.
    if (!stream) delete cookie;
    return stream;
}

} // namespace platform::graphics
