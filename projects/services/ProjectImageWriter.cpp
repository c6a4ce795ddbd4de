/*
 * Puts image files on disk in the order of their tickets rather than the order the writes finish.
 * `requestWrite` hands out a path's next number, and each writing method compares its number with
 * the path's `landed`, at the latest just before the file is replaced. `writeEncoded` and
 * `writeImage` both end in `commitWrite`, which streams bytes to a temporary file; `writeImage`
 * first looks in `m_made` for a file that already holds the picture. A path's own lock is taken
 * before `m_mutex` or `m_madeMutex`, never while either is held, and new code must keep that
 * order.
 */
#include "projects/services/ProjectImageWriter.h"

#include "projects/services/SaveTrace.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tintora {

namespace {
// Pictures whose digests are kept: the few of the saves under way.
constexpr std::size_t kDigestsKept = 4;
} // namespace

ProjectImageWriter& ProjectImageWriter::shared() {
    static ProjectImageWriter writer;
    return writer;
}

// Entries are never erased, so a path's numbers keep rising after its file is deleted. Starting
// again from zero would let a stale ticket count as new.
std::shared_ptr<ProjectImageWriter::Entry> ProjectImageWriter::entry(const std::string& path) {
    std::lock_guard lock(m_mutex);
    auto& e = m_entries[path];
    if (!e) e = std::make_shared<Entry>();
    return e;
}

// The first ticket is 1, above the initial `landed` of 0. If tickets 1 and 2 are given out and 2
// lands first, `landed` is 2 and ticket 1 is then superseded.
ProjectImageWriter::Ticket ProjectImageWriter::requestWrite(const std::string& path) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex);
    return ++e->requested;
}

ProjectImageWriter::Result ProjectImageWriter::write(const std::string& path, Ticket ticket,
                                                     const platform::foundation::Data& bytes,
                                                     std::string* error) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex); // one write of a path at a time, checked and renamed together
    if (ticket <= e->landed) return Result::Superseded;
    if (failsForTesting(path)) {
        if (error) *error = "No space left on device";
        return Result::Failed;
    }
    if (!platform::foundation::Sandbox::writeFileAtomically(path, bytes, error)) return Result::Failed;
    // Set only after success, so a failed write leaves its ticket usable for another try.
    e->landed = ticket;
    // Plain bytes come with no source, so what an earlier write recorded about this path no longer
    // describes it.
    forget(path);
    return Result::Written;
}

ProjectImageWriter::Result
ProjectImageWriter::writeEncoded(const std::string& path, Ticket ticket,
                                 const std::function<std::string(const Sink&)>& encode, std::string* error,
                                 std::size_t* bytesWritten) {
    return commitWrite(path, ticket, encode, nullptr, error, bytesWritten);
}

ProjectImageWriter::Result
ProjectImageWriter::commitWrite(const std::string& path, Ticket ticket,
                                const std::function<std::string(const Sink&)>& fill, const SourceKey* key,
                                std::string* error, std::size_t* bytesWritten) {
    auto e = entry(path);
    {
        std::lock_guard lock(e->mutex);
        // Only a shortcut that spares the encode: another write may land while this one encodes,
        // so the order is checked again before the rename.
        if (ticket <= e->landed) return Result::Superseded;
    }
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return Result::Failed;
    };
    platform::foundation::AtomicFileWriter file(path);
    if (file.failed()) return fail(file.error());
    // The encode runs outside the lock: writes of one path may encode side by side.
    save_trace::mark(path, "encode start");
    std::string fillError =
        fill([&file](const std::uint8_t* data, std::size_t size) { return file.append(data, size); });
    save_trace::mark(path, "encode end");
    // Asked before the encoder's own error: a refused append can make the encoder report a failure
    // too, and the file's message gives the cause.
    if (file.failed()) return fail(file.error());
    if (!fillError.empty()) return fail(fillError);
    std::lock_guard lock(e->mutex);
    if (ticket <= e->landed) return Result::Superseded; // the temporary file goes with `file`
    if (failsForTesting(path)) return fail("No space left on device");
    if (!file.commit()) {
        // After a failed commit the record is dropped, so a later write of the same picture is not
        // answered with Unchanged on the strength of it.
        forget(path);
        return fail(file.error());
    }
    e->landed = ticket;
    // Still under the path's lock, because `remember` reads the identity from disk: with another
    // write landing in between, this key would be tied to that write's file.
    if (key)
        remember(path, *key);
    else
        forget(path);
    if (bytesWritten) *bytesWritten = file.size();
    if (save_trace::enabled()) {
        const auto& times = file.commitTimes();
        save_trace::mark(path, "flushed", times.flushed);
        save_trace::mark(path, "renamed", times.renamed);
        save_trace::mark(path, "folder flushed", times.folderFlushed);
    }
    return Result::Written;
}

// On false, for a missing path or anything but a regular file, `out` is left untouched.
bool ProjectImageWriter::identityOf(const std::string& path, FileIdentity& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modifiedSeconds = st.st_mtim.tv_sec;
    out.modifiedNanoseconds = st.st_mtim.tv_nsec;
    return true;
}

ProjectImageWriter::SourceKey ProjectImageWriter::keyOf(const Source& source) {
    SourceKey key;
    key.width = source.size.width;
    key.height = source.size.height;
    // Without a size there is no redraw, so the scale must not tell keys apart: size 0 by 0 at
    // scale 2 and at scale 3 both store 0, while 100 by 50 at those scales gives two different
    // keys.
    key.screenScale = source.size.width > 0 && source.size.height > 0 ? source.screenScale : 0;
    key.png = source.png;
    std::lock_guard lock(m_digestMutex); // one digest of a picture, however many files want it
    std::erase_if(m_digests, [](const auto& d) { return d.first.expired(); });
    // Compared through weak pointers, which do not keep pictures alive and cannot mistake a new
    // picture at a reused address for the old one.
    for (const auto& [image, digest] : m_digests)
        if (image.lock() == source.image) {
            key.digest = digest;
            return key;
        }
    key.digest = platform::graphics::ImageDigest::of(source.image);
    // The front is the digest added longest ago, however recently it was used: with four kept, a
    // fifth picture pushes out the first.
    if (m_digests.size() >= kDigestsKept) m_digests.erase(m_digests.begin());
    m_digests.emplace_back(source.image, key.digest);
    return key;
}

void ProjectImageWriter::remember(const std::string& path, const SourceKey& key) {
    Made made{key, {}};
    std::lock_guard lock(m_madeMutex);
    if (identityOf(path, made.identity))
        m_made[path] = made;
    else
        m_made.erase(path);
}

void ProjectImageWriter::forget(const std::string& path) {
    std::lock_guard lock(m_madeMutex);
    m_made.erase(path);
}

void ProjectImageWriter::forgetSources() {
    {
        std::lock_guard lock(m_madeMutex);
        m_made.clear();
    }
    std::lock_guard lock(m_digestMutex);
    m_digests.clear();
}

// The answer can go stale once the lock is released, so `identity` is handed back for the caller
// to check against the file it opens.
std::string ProjectImageWriter::madeElsewhere(const std::string& path, const SourceKey& key,
                                              FileIdentity& identity) {
    std::lock_guard lock(m_madeMutex);
    for (const auto& [other, made] : m_made) {
        if (other == path || !(made.key == key)) continue;
        FileIdentity now;
        if (identityOf(other, now) && now == made.identity) {
            identity = made.identity;
            return other;
        }
    }
    return {};
}

ProjectImageWriter::Result
ProjectImageWriter::writeImage(const std::string& path, Ticket ticket, const Source& source,
                               const std::function<std::string(const Sink&)>& encode, std::string* error,
                               std::size_t* bytesWritten) {
    if (!source.image) return commitWrite(path, ticket, encode, nullptr, error, bytesWritten);
    auto e = entry(path);
    {
        // Spares digesting the picture when this write has already been overtaken.
        std::lock_guard lock(e->mutex);
        if (ticket <= e->landed) return Result::Superseded;
    }
    const SourceKey key = keyOf(source);
    {
        // The file still holds this very picture: this write is done as it stands. Checked
        // with the path's lock held, so no other write of the path lands in between.
        std::lock_guard lock(e->mutex);
        if (ticket <= e->landed) return Result::Superseded;
        std::lock_guard madeLock(m_madeMutex);
        auto it = m_made.find(path);
        FileIdentity now;
        if (it != m_made.end() && it->second.key == key && identityOf(path, now) &&
            now == it->second.identity) {
            // Counts as landed though nothing was written. If ticket 5 finds its picture in place
            // while ticket 4 is still encoding another, 4 must be superseded or it would replace
            // the right file.
            e->landed = ticket;
            save_trace::mark(path, "unchanged");
            return Result::Unchanged;
        }
    }
    // Another file holds the same picture in the same form: its bytes are this file's. Files
    // are only ever replaced whole, so the file opened is the one remembered if its identity
    // still matches once open.
    FileIdentity expected;
    const std::string twin = madeElsewhere(path, key, expected);
    if (!twin.empty()) {
        int fd = ::open(twin.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // Once open, the descriptor keeps referring to this file even if a rename puts another at
        // its name, so the copy cannot mix two pictures.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_ino) == expected.inode &&
            static_cast<std::uint64_t>(st.st_dev) == expected.device &&
            static_cast<std::uint64_t>(st.st_size) == expected.size) {
            auto copy = [fd](const Sink& sink) -> std::string {
                // Copies in pieces of up to 1 MiB; a read of 0 bytes is the end of the file, and
                // one interrupted by a signal is repeated.
                std::vector<std::uint8_t> buffer(1 << 20);
                for (;;) {
                    ssize_t n = ::read(fd, buffer.data(), buffer.size());
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) return "the file to copy could not be read";
                    if (n == 0) return {};
                    if (!sink(buffer.data(), static_cast<std::size_t>(n)))
                        return "the copy could not be written";
                }
            };
            // `copy` reads from `fd` inside this call, so the descriptor is closed only
            // afterwards.
            auto result = commitWrite(path, ticket, copy, &key, error, bytesWritten);
            ::close(fd);
            return result;
        }
        if (fd >= 0) ::close(fd);
    }
    return commitWrite(path, ticket, encode, &key, error, bytesWritten);
}

void ProjectImageWriter::setFailingWritesForTesting(std::function<bool(const std::string& path)> fails) {
    std::lock_guard lock(m_mutex);
    m_failingForTesting = std::move(fails);
}

// The callback runs with `m_mutex` held, so it must not call back into this writer:
// `requestWrite`, for one, would wait on the same mutex.
bool ProjectImageWriter::failsForTesting(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_failingForTesting && m_failingForTesting(path);
}

void ProjectImageWriter::invalidate(const std::string& path) {
    auto e = entry(path);
    std::lock_guard lock(e->mutex);
    // Takes a number of its own and lands it at once. With `requested` 3 and `landed` 1, both
    // become 4: tickets 2 and 3 are superseded, and the next request gets 5 and can write.
    e->landed = ++e->requested;
    forget(path);
}

} // namespace tintora
