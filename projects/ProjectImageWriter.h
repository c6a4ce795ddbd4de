#pragma once
// Writes the image files of projects so that, for each path, the most recently requested
// image is the one that stays on disk. A write is requested on the main thread (which
// fixes its place in the order), may be carried out on any thread later, and is skipped
// when a newer write of the same path has already landed. Every write is atomic (temp
// file + rename). `invalidate` retires every pending write of a path (before the file is
// deleted), so a late background write cannot bring a removed file back.

#include "platform/foundation/Value.h"

#include <cstdint>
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
