/*
 * Assembles a multipart/form-data body from parts held in memory or named by path. append prepares
 * each part's header block at once, while file contents are read only when write runs. write is
 * the single encoder: it hands the body piece by piece to a sink, which encode points at a string
 * and writeEncodedData at a file. contentLength predicts the same layout without reading contents,
 * so the two must change together.
 */
#include "platform/net/MultipartFormData.h"

#include <array>
#include <fstream>
#include <random>

namespace platform::net {

namespace {
std::string randomBoundary() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937_64 engine(device());
    std::string text = "tintora.boundary.";
    for (int i = 0; i < 24; ++i)
        text += kDigits[engine() % 16];
    return text;
}

// Drops CR and LF so that a media type cannot end its header line early and start another.
std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

const std::string kLineBreak = "\r\n";
} // namespace

MultipartFormData::MultipartFormData() : m_boundary(randomBoundary()) {}
MultipartFormData::MultipartFormData(std::string boundary) : m_boundary(std::move(boundary)) {}

// Names and file names go inside double quotes: quotes and line breaks are escaped the
// way browsers do.
std::string MultipartFormData::quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out + "\"";
}

void MultipartFormData::append(std::string data, const std::string& name) {
    append(std::move(data), name, std::nullopt, std::nullopt);
}

void MultipartFormData::append(std::string data, const std::string& name,
                               const std::optional<std::string>& fileName,
                               const std::optional<std::string>& mimeType) {
    Part part;
    part.headers = "Content-Disposition: form-data; name=" + quoted(name);
    if (fileName) part.headers += "; filename=" + quoted(*fileName);
    part.headers += kLineBreak;
    if (mimeType) part.headers += "Content-Type: " + withoutLineBreaks(*mimeType) + kLineBreak;
    // This second line break forms the blank line that separates headers from content; it is
    // needed even without a Content-Type.
    part.headers += kLineBreak;
    part.size = data.size();
    part.data = std::move(data);
    m_parts.push_back(std::move(part));
}

bool MultipartFormData::appendFile(const std::filesystem::path& file, const std::string& name,
                                   const std::optional<std::string>& fileName,
                                   const std::optional<std::string>& mimeType, std::string* error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    // append pushes a part with empty data, so back() is that part; the size recorded here feeds
    // contentLength and is checked again by write.
    append(std::string(), name, fileName, mimeType);
    m_parts.back().file = file;
    m_parts.back().size = size;
    return true;
}

std::uint64_t MultipartFormData::contentLength() const {
    std::uint64_t total = 0;
    for (const auto& part : m_parts)
        total +=
            2 + m_boundary.size() + kLineBreak.size() + part.headers.size() + part.size + kLineBreak.size();
    return total + 2 + m_boundary.size() + 2 + kLineBreak.size();
}

template <typename Sink> bool MultipartFormData::write(Sink&& sink, std::string* error) const {
    for (const auto& part : m_parts) {
        if (!sink("--" + m_boundary + kLineBreak + part.headers)) return false;
        if (part.file) {
            std::ifstream in(*part.file, std::ios::binary);
            if (!in) {
                if (error) *error = "cannot read " + part.file->string();
                return false;
            }
            std::array<char, 64 * 1024> buffer;
            std::uint64_t written = 0;
            while (in) {
                // The last read usually comes up short and sets the stream's fail state, but
                // gcount still tells how many bytes to pass on.
                in.read(buffer.data(), buffer.size());
                auto n = static_cast<std::size_t>(in.gcount());
                if (n == 0) break;
                written += n;
                if (!sink(std::string_view(buffer.data(), n))) return false;
            }
            // A file that grew or shrank since appendFile no longer fits the length computed from
            // its recorded size, so encoding stops, though earlier pieces have already reached the
            // sink.
            if (written != part.size) {
                if (error) *error = part.file->string() + " changed while the form was encoded";
                return false;
            }
        } else if (!sink(part.data)) {
            return false;
        }
        if (!sink(kLineBreak)) return false;
    }
    return sink("--" + m_boundary + "--" + kLineBreak);
}

std::optional<std::string> MultipartFormData::encode(std::string* error) const {
    std::string out;
    out.reserve(static_cast<std::size_t>(contentLength()));
    if (!write(
            [&](std::string_view bytes) {
                out.append(bytes);
                return true;
            },
            error))
        return std::nullopt;
    return out;
}

bool MultipartFormData::writeEncodedData(const std::filesystem::path& file, std::string* error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    bool ok = write(
        [&](std::string_view bytes) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        },
        error);
    // Closing flushes buffered bytes, so a full disk may show only here; the stream is tested
    // again afterwards.
    out.close();
    if (ok && !out) {
        if (error) *error = "cannot write " + file.string();
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        // A failing sink returns false without a message; this supplies one while keeping a more
        // exact text from write.
        if (error && error->empty()) *error = "cannot write " + file.string();
    }
    return ok;
}

} // namespace platform::net
