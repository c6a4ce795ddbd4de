#pragma once
// A file's path as a message names it to the user. A message is laid out at once, on the main
// thread, so a path of any length (a drop can carry one of 64,000 characters) must not reach
// it whole: past kMaxShownPathBytes a path keeps its file's name (up to kMaxShownNameBytes:
// its start and its end, with the extension, around an ellipsis) and as much of its folder's
// start as fits, an ellipsis for the rest. No character is cut in two.

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform::foundation {

inline constexpr std::size_t kMaxShownPathBytes = 160;
inline constexpr std::size_t kMaxShownNameBytes = 100;

std::string shownPath(const std::filesystem::path& file);

} // namespace platform::foundation
