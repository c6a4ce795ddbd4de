#pragma once
// A file written in pieces that appears whole or not at all: the bytes go to a temporary file
// beside the destination as they come, and commit() flushes it, renames it over the
// destination and flushes the folder. Write-back is left to commit's flush, which hands the
// file system the whole file at once: writing it back piece by piece as it came (to overlap
// the disk with the producer) left it in several extents, and freeing a fragmented file when
// the next write replaced it (with its discards) cost the rename more than the early
// write-back saved the flush, whose cost is mostly the journal commit (a small file's flush
// takes about as long as a large one's). Until commit() the destination keeps its previous
// content; a writer dropped (or abandoned, or failing) uncommitted leaves nothing
// behind. A replaced file keeps its permission bits (never its setuid, setgid or sticky
// bits); a new one is made as open(2) makes files, 0666 less the user's umask (so never
// wider than the user allows). A symbolic link at the destination is set aside
// (Sandbox::setAsideLink) and its target left as it was.
//
// Writers that commit into one folder at about the same time share its flush: a commit waits
// for one flush of the folder begun after its own rename, and one flush serves every rename
// made before it began.
//
// One thread at a time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::foundation {

class AtomicFileWriter {
public:
    // Creates the temporary file (and missing parent folders); failed() tells whether it could.
    explicit AtomicFileWriter(std::filesystem::path path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool append(const std::uint8_t* data, std::size_t size);
    // True when the destination now holds every appended byte, durably.
    bool commit();
    // Drops the temporary file; the destination is untouched.
    void abandon();

    // When commit() finished each step (for breakdowns of where a save's time goes).
    struct CommitTimes {
        std::chrono::steady_clock::time_point flushed, renamed, folderFlushed;
    };
    const CommitTimes& commitTimes() const { return m_times; }

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    std::size_t size() const { return m_size; }

private:
    bool fail(const std::string& what);
    std::filesystem::path m_path;
    std::string m_temp;
    int m_fd = -1;
    std::size_t m_size = 0;
    std::string m_error;
    CommitTimes m_times;
};

} // namespace platform::foundation
