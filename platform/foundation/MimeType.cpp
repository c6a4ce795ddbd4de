/*
 * Looks up MIME types by file extension, first in a globs2 list and then in a small fixed table.
 * Extensions are normalised both when the list is read and when it is queried, so the two sides
 * compare equal. The system list is parsed once and kept, while a list passed by path is parsed on
 * each call.
 */
#include "platform/foundation/MimeType.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>

namespace platform::foundation {

namespace {

std::string normalisedExtension(std::string ext) {
    // Only one leading dot goes: ".JPG" becomes "jpg", and "tar.gz" keeps its inner dot.
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// globs2 lines read "weight:type:glob[:flags]", highest weight first. Only plain "*.ext"
// globs name an extension; the first (heaviest) type for an extension wins.
std::map<std::string, std::string> readGlobs2(const std::filesystem::path& file) {
    std::map<std::string, std::string> table;
    // A file that cannot be opened yields no lines, hence an empty table, and lookups fall through
    // to the built-in types.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        auto first = line.find(':');
        // For "50:image/jpeg:*.jpg" the colons are at 2 and 13, giving the type "image/jpeg" and
        // the glob "*.jpg". Lines with fewer than two colons are skipped.
        auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        std::string type = line.substr(first + 1, second - first - 1);
        std::string glob = line.substr(second + 1);
        if (auto flags = glob.find(':'); flags != std::string::npos) glob.resize(flags);
        if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0) continue;
        std::string ext = glob.substr(2);
        if (ext.find_first_of("*?[") != std::string::npos) continue;
        // emplace leaves an existing entry alone, which is what lets the first type win; assigning
        // instead would keep the lightest.
        table.emplace(normalisedExtension(ext), type);
    }
    return table;
}

const std::map<std::string, std::string>& systemGlobs() {
    // Filled on first use; changes to the file after that are not seen until the process restarts.
    static const std::map<std::string, std::string> table = readGlobs2("/usr/share/mime/globs2");
    return table;
}

} // namespace

std::optional<std::string> MimeType::builtIn(const std::string& extension) {
    static const std::map<std::string, std::string> table = {
        {"jpeg", "image/jpeg"},       {"jpg", "image/jpeg"},  {"png", "image/png"},
        {"gif", "image/gif"},         {"heic", "image/heic"}, {"webp", "image/webp"},
        {"json", "application/json"}, {"txt", "text/plain"},  {"zip", "application/zip"},
    };
    auto it = table.find(normalisedExtension(extension));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MimeType::forExtension(const std::string& extension,
                                                  const std::filesystem::path& globs2) {
    auto table = readGlobs2(globs2);
    if (auto it = table.find(normalisedExtension(extension)); it != table.end()) return it->second;
    return builtIn(extension);
}

std::optional<std::string> MimeType::forExtension(const std::string& extension) {
    const auto ext = normalisedExtension(extension);
    if (ext.empty()) return std::nullopt;
    const auto& table = systemGlobs();
    if (auto it = table.find(ext); it != table.end()) return it->second;
    return builtIn(ext);
}

} // namespace platform::foundation
