#pragma once
// A multipart/form-data body built part by part: text fields, file contents from memory
// and files streamed from disk. Small forms are encoded in memory; forms larger than
// kEncodingMemoryThreshold bytes are written to a file and streamed from there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

class MultipartFormData {
public:
    static constexpr std::uint64_t kEncodingMemoryThreshold = 10'000'000;

    MultipartFormData(); // a random boundary
    explicit MultipartFormData(std::string boundary);

    // A text field: the bytes are the content, no file name, no content type.
    void append(std::string data, const std::string& name);
    // A part with a file name and a content type, each left out when absent.
    void append(std::string data, const std::string& name, const std::optional<std::string>& fileName,
                const std::optional<std::string>& mimeType);
    // A part whose content is read from `file` when the form is encoded. False (and
    // `error`) when the file cannot be read now.
    bool appendFile(const std::filesystem::path& file, const std::string& name,
                    const std::optional<std::string>& fileName, const std::optional<std::string>& mimeType,
                    std::string* error = nullptr);

    const std::string& boundary() const { return m_boundary; }
    std::string contentType() const { return "multipart/form-data; boundary=" + m_boundary; }
    std::uint64_t contentLength() const;
    std::size_t partCount() const { return m_parts.size(); }

    // The whole body; nullopt (and `error`) when a file part cannot be read.
    std::optional<std::string> encode(std::string* error = nullptr) const;
    // Writes the whole body to `file` (replaced); false and `error` on failure.
    bool writeEncodedData(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    struct Part {
        std::string headers; // encoded, ends with the blank line
        std::string data;
        std::optional<std::filesystem::path> file;
        std::uint64_t size = 0;
    };
    static std::string quoted(const std::string& text);
    template <typename Sink> bool write(Sink&& sink, std::string* error) const;

    std::string m_boundary;
    std::vector<Part> m_parts;
};

} // namespace platform::net
