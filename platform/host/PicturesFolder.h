#pragma once
// The desktop user's Pictures folder, which serves as the photo library when no
// --photo-library is given.
//
// Looked up as the desktop does: the XDG_PICTURES_DIR variable when it is set, else the
// XDG_PICTURES_DIR line of the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by default
// ~/.config/user-dirs.dirs), else ~/Pictures. A folder that does not exist, or that is the
// home folder itself (how user-dirs marks a disabled entry), means there is none.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::host {

struct PicturesFolder {
    // Reads one environment variable; null when unset.
    using Environment = std::function<const char*(const char*)>;

    // `desktopDefaults` false consults only an explicit XDG_PICTURES_DIR variable: headless
    // runs (tests, scripts) then never pick up the machine's own photos by accident.
    static std::optional<std::filesystem::path> find(const Environment& env, bool desktopDefaults);
    static std::optional<std::filesystem::path> find(bool desktopDefaults);

    // The XDG_PICTURES_DIR entry of a user-dirs file's text, with "$HOME" expanded; nullopt
    // when the file has none. Relative entries are relative to home, as the file defines.
    static std::optional<std::filesystem::path> fromUserDirs(const std::string& text,
                                                             const std::filesystem::path& home);
};

} // namespace platform::host
