/*
 * Maps URL prefixes to folders and turns a matching URL into a real file path. add stores resolved
 * folders, fileForURL picks the longest matching prefix, strips it and decodes the rest, and
 * confinedPath decides whether that name may be used. One mutex guards the mapping list, and disk
 * access happens outside it.
 */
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

// A true answer does not promise a file: fileForURL may still refuse the rest.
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
    // Decoding comes after the cut, so an encoded "%3F" stays part of the name, and before
    // confinedPath, so "%2E%2E" is seen there as "..".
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
    // Compared by path component, not by text: for the root /data/img, the file /data/img2/x.png
    // is refused although its text starts alike.
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return std::nullopt;
    return real;
}

} // namespace platform::net
