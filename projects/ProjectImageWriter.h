#pragma once
// Writes the image files of projects so that, for each path, the most recently requested
// image is the one that stays on disk. A write is requested on the main thread (which
// fixes its place in the order), may be carried out on any thread later, and is skipped
// when a newer write of the same path has already landed. Every write is atomic (temp
// file + rename); the check of the order and the rename happen together, per path. `invalidate` retires every
// pending write of a path (before the file is deleted), so a late background write cannot bring a removed
// file back.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tintora {

class ProjectImageWriter {
public:
    using Ticket = std::uint64_t;
    enum class Result { Written, Superseded, Failed };

    static ProjectImageWriter& shared();

    Ticket requestWrite(const std::string& path);
    Result write(const std::string& path, Ticket ticket, const platform::foundation::Data& bytes,
                 std::string* error = nullptr);
    // Takes an encoder's bytes in order; false refuses the rest.
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    // The same, the bytes written as `encode` hands them on (so the disk works while the
    // encode still runs) to a temporary file that replaces the file only if this write is
    // still the newest once they are all there. `encode` returns its error, or empty. Skips
    // the encode altogether when a newer write has already landed.
    Result writeEncoded(const std::string& path, Ticket ticket,
                        const std::function<std::string(const Sink&)>& encode, std::string* error = nullptr,
                        std::size_t* bytesWritten = nullptr);
    void invalidate(const std::string& path);

private:
    struct Entry {
        std::mutex mutex;
        Ticket requested = 0;
        Ticket landed = 0;
    };
    std::shared_ptr<Entry> entry(const std::string& path);
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
};

} // namespace tintora
