#pragma once
// A picture file opened once for reading. Every check (a plain file, not too large, its kind by
// its first bytes) and the decode after it are made on the one descriptor, so a name given
// meanwhile to another file, a pipe or a device changes nothing already opened. Opening never
// waits: a pipe or a device at the name is refused, never opened for good.
//
// Move-only; readable from several threads at once (reads are positioned, no shared offset).

#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform::graphics {

class ImageFile {
public:
    // The largest picture file read: far above a phone's or a camera's photo (a 100-megapixel
    // PNG), and a larger one is refused before a byte of its picture is read.
    static constexpr std::uint64_t kMaxBytes = 256ull << 20;
    // The bound as told to the user.
    static constexpr const char* kMaxBytesText = "256 MB";

    struct OpenFailure {
        enum class Kind { Missing, Unreadable, Folder, NotAFile, TooLarge };
        Kind kind = Kind::Unreadable;
        std::string reason; // "there is no such file", "it is a folder, not a photo", ...
    };

    // nullopt (with `failure`) when `path` is not a plain file that can be read, or is larger
    // than kMaxBytes.
    static std::optional<ImageFile> open(const std::string& path, OpenFailure* failure = nullptr);

    ImageFile(ImageFile&& other) noexcept;
    ImageFile& operator=(ImageFile&& other) noexcept;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    const std::string& path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // As found when opened.
    std::uint64_t size() const { return m_size; }
    std::int64_t modificationNanos() const { return m_modified; }
    // The kind its first bytes say.
    ImageFormat format() const { return m_format; }
    // Its first bytes (up to a few kilobytes): enough to tell every kind apart.
    const std::vector<std::uint8_t>& head() const { return m_head; }

    // Up to `count` bytes from `offset`: the count read (0 at the end), -1 on a read error.
    std::ptrdiff_t readAt(std::uint64_t offset, void* out, std::size_t count) const;
    // The whole file, for decoders that take their picture from memory; false with `error`
    // when it cannot be read (or grew past kMaxBytes meanwhile).
    bool readAll(std::vector<std::uint8_t>& out, std::string& error) const;
    // A stream over the file from its start, with an offset of its own, for decoders that
    // read from one; the caller closes it. nullptr when it cannot be made.
    std::FILE* openStream() const;

private:
    ImageFile() = default;
    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
    std::int64_t m_modified = 0;
    ImageFormat m_format = ImageFormat::Unknown;
    std::vector<std::uint8_t> m_head;
};

} // namespace platform::graphics
