#pragma once
// Writes the image files of projects so that, for each path, the most recently requested
// image is the one that stays on disk. A write is requested on the main thread (which
// fixes its place in the order), may be carried out on any thread later, and is skipped
// when a newer write of the same path has already landed. Every write is atomic (temp
// file + rename); the check of the order and the rename happen together, per path. `invalidate` retires every
// pending write of a path (before the file is deleted), so a late background write cannot bring a removed
// file back.
//
// A write that says what the file is made of (writeImage) is skipped when the file still
// holds that very picture from an earlier write (a re-save with nothing changed), and copies
// the bytes of another file made of the same picture the same way instead of encoding it
// again. Pictures are told apart by a digest of their pixels, files by their identity on disk
// (a file changed or replaced by anything else is written again).

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDigest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tintora {

class ProjectImageWriter {
public:
    using Ticket = std::uint64_t;
    // Unchanged: the file already held this write's picture and was left as it was.
    enum class Result { Written, Superseded, Failed, Unchanged };

    static ProjectImageWriter& shared();

    Ticket requestWrite(const std::string& path);
    Result write(const std::string& path, Ticket ticket, const platform::foundation::Data& bytes,
                 std::string* error = nullptr);
    // Takes an encoder's bytes in order; false refuses the rest.
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    // The same, the bytes written as `encode` hands them on (no copy of the whole file is
    // held in memory) to a temporary file that replaces the file only if this write is
    // still the newest once they are all there. `encode` returns its error, or empty. Skips
    // the encode altogether when a newer write has already landed.
    Result writeEncoded(const std::string& path, Ticket ticket,
                        const std::function<std::string(const Sink&)>& encode, std::string* error = nullptr,
                        std::size_t* bytesWritten = nullptr);
    void invalidate(const std::string& path);

    // What an image file is made of: the picture, the size it is redrawn at (in points, at
    // `screenScale`; zero for none) and the format.
    struct Source {
        platform::graphics::ImagePtr image;
        platform::graphics::Size size;
        double screenScale = 1;
        bool png = false;
    };
    // writeEncoded for a file made of `source` by `encode`: Unchanged (nothing encoded or
    // written) when the file holds what an earlier write of the same source left there; the
    // bytes of another such file copied when there is one; else encoded.
    Result writeImage(const std::string& path, Ticket ticket, const Source& source,
                      const std::function<std::string(const Sink&)>& encode, std::string* error = nullptr,
                      std::size_t* bytesWritten = nullptr);
    // Forgets what the files were made of (the next write of each encodes).
    void forgetSources();

    // For tests: a write of a path for which `fails` answers true fails as a full disk would,
    // leaving the file as it was. Empty: every write is attempted.
    void setFailingWritesForTesting(std::function<bool(const std::string& path)> fails);

private:
    struct FileIdentity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct SourceKey {
        platform::graphics::ImageDigest digest;
        double width = 0, height = 0, screenScale = 0;
        bool png = false;
        bool operator==(const SourceKey&) const = default;
    };
    struct Made {
        SourceKey key;
        FileIdentity identity;
    };
    static bool identityOf(const std::string& path, FileIdentity& out);
    SourceKey keyOf(const Source& source);
    void remember(const std::string& path, const SourceKey& key);
    void forget(const std::string& path);
    // Another file made as `key` is made, still as it was left: its path, or empty.
    std::string madeElsewhere(const std::string& path, const SourceKey& key, FileIdentity& identity);
    Result commitWrite(const std::string& path, Ticket ticket,
                       const std::function<std::string(const Sink&)>& fill, const SourceKey* key,
                       std::string* error, std::size_t* bytesWritten);

    struct Entry {
        std::mutex mutex;
        Ticket requested = 0;
        Ticket landed = 0;
    };
    std::shared_ptr<Entry> entry(const std::string& path);
    bool failsForTesting(const std::string& path);
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
    std::function<bool(const std::string&)> m_failingForTesting;
    // What each file was made of (never held with an entry's lock released in between).
    std::mutex m_madeMutex;
    std::map<std::string, Made> m_made;
    // Digests of recent pictures, so the files of one save digest their picture once.
    std::mutex m_digestMutex;
    std::vector<std::pair<std::weak_ptr<const platform::graphics::Image>, platform::graphics::ImageDigest>>
        m_digests;
};

} // namespace tintora
