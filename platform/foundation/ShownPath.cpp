#include "platform/foundation/ShownPath.h"

#include <algorithm>
#include <string_view>

namespace platform::foundation {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// At most `bytes` of the start (or the end) of `text`, not cutting a character in two.
std::string_view headOf(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size()) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

std::string_view tailOf(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size()) return text;
    std::size_t start = text.size() - bytes;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    return text.substr(start);
}

} // namespace

std::string shownPath(const std::filesystem::path& file) {
    const std::string path = file.string();
    if (path.size() <= kMaxShownPathBytes) return path;
    // The file's name is what tells the user which file it was.
    std::string name = file.filename().string();
    if (name.size() > kMaxShownNameBytes) {
        const std::size_t half = (kMaxShownNameBytes - kEllipsis.size()) / 2;
        name = std::string(headOf(name, half)) + std::string(kEllipsis) + std::string(tailOf(name, half));
    }
    const std::string folder = file.parent_path().string();
    const std::size_t room = kMaxShownPathBytes - std::min(kMaxShownPathBytes, name.size() + 1);
    if (folder.size() <= room) return folder + (folder.ends_with('/') ? "" : "/") + name;
    return std::string(headOf(folder, room - std::min(room, kEllipsis.size()))) + std::string(kEllipsis) +
           "/" + name;
}

} // namespace platform::foundation
