#include "platform/net/EmbeddedImageSources.h"

#include "platform/foundation/URL.h"

namespace platform::net {

namespace fs = std::filesystem;

void EmbeddedImageSources::add(const std::string& prefix, const fs::path& folder) {
    std::error_code ec;
    if (prefix.empty() || !fs::is_directory(folder, ec)) return;
    fs::path canonical = fs::canonical(folder, ec);
    if (ec) return;
    std::lock_guard lock(m_mutex);
    for (auto& [p, f] : m_sources)
        if (p == prefix) {
            f = canonical;
            return;
        }
    m_sources.emplace_back(prefix, canonical);
}

void EmbeddedImageSources::clear() {
    std::lock_guard lock(m_mutex);
    m_sources.clear();
}

bool EmbeddedImageSources::handles(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [prefix, folder] : m_sources)
        if (url.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::optional<fs::path> EmbeddedImageSources::fileForURL(const std::string& url) const {
    std::pair<std::string, fs::path> match;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& source : m_sources)
            if (url.compare(0, source.first.size(), source.first) == 0 &&
                source.first.size() > match.first.size())
                match = source;
    }
    if (match.first.empty()) return std::nullopt;
    std::string rest = url.substr(match.first.size());
    // A query or fragment is not part of the file name.
    if (auto cut = rest.find_first_of("?#"); cut != std::string::npos) rest.resize(cut);
    auto decoded = foundation::URL::percentDecode(rest);
    if (!decoded) return std::nullopt;
    return confinedPath(match.second, *decoded);
}

std::optional<fs::path> EmbeddedImageSources::confinedPath(const fs::path& folder,
                                                           const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    // Symbolic links are resolved: the real file must still lie under the real folder.
    fs::path real = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return std::nullopt;
    return real;
}

std::optional<std::pair<int, int>> EmbeddedImageSources::probeImageSize(const std::uint8_t* d,
                                                                        std::size_t n) {
    auto be32 = [d](std::size_t at) {
        return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) |
               (std::uint32_t(d[at + 2]) << 8) | std::uint32_t(d[at + 3]);
    };
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(kPngSignature, kPngSignature + 8, d)) {
        std::uint32_t w = be32(16), h = be32(20);
        if (w > 0x7fffffff || h > 0x7fffffff) return std::make_pair(0x7fffffff, 0x7fffffff);
        return std::make_pair(int(w), int(h));
    }
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8) {
        std::size_t at = 2;
        while (at + 4 <= n) {
            if (d[at] != 0xff) return std::nullopt;
            std::uint8_t marker = d[at + 1];
            if (marker == 0xff) {
                ++at;
                continue;
            }
            if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
                at += 2;
                continue;
            }
            std::size_t len = (std::size_t(d[at + 2]) << 8) | d[at + 3];
            const bool sof =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof) {
                if (at + 9 > n) return std::nullopt;
                int h = (int(d[at + 5]) << 8) | d[at + 6];
                int w = (int(d[at + 7]) << 8) | d[at + 8];
                return std::make_pair(w, h);
            }
            if (len < 2) return std::nullopt;
            at += 2 + len;
        }
    }
    return std::nullopt;
}

bool EmbeddedImageSources::exceedsSizeCap(const std::vector<std::uint8_t>& bytes) {
    auto size = probeImageSize(bytes.data(), bytes.size());
    return size && (size->first > kMaxImageSide || size->second > kMaxImageSide);
}

} // namespace platform::net
