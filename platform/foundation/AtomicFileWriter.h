#pragma once
// A file written in pieces that appears whole or not at all: the bytes go to a temporary file
// beside the destination as they come (each piece's write-back to the disk started at once, so
// the disk works while the caller still produces the rest), and commit() flushes it, renames
// it over the destination and flushes the folder. Until commit() the destination keeps its
// previous content; a writer dropped (or abandoned, or failing) uncommitted leaves nothing
// behind. A replaced file keeps its permissions; a new one gets 0644.
//
// One thread at a time.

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
};

} // namespace platform::foundation
