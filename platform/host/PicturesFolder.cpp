/*
 * Finds one folder by asking sources in turn, with the environment read through a callback so that
 * a caller can supply its own values. The first source that names a folder settles the search: its
 * candidate goes through a final check, and a failed check ends in nullopt instead of trying the
 * next source. The parser of the user-dirs text only builds a path and never looks at the disk, so
 * its result still needs that check.
 */
#include "platform/host/PicturesFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::host {

namespace fs = std::filesystem;

namespace {

// Only a leading prefix is replaced: with home /home/a, "$HOME/Pics" becomes /home/a/Pics, while
// "$HOMEX/Pics" comes back unchanged.
std::string expandHome(const std::string& value, const fs::path& home) {
    if (value == "$HOME" || value == "${HOME}") return home.string();
    for (const char* prefix : {"$HOME/", "${HOME}/"})
        if (value.rfind(prefix, 0) == 0)
            return (home / value.substr(std::char_traits<char>::length(prefix))).string();
    if (value == "~") return home.string();
    if (value.rfind("~/", 0) == 0) return (home / value.substr(2)).string();
    return value;
}

std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// An existing folder that is not the home folder itself.
std::optional<fs::path> usable(const fs::path& candidate, const fs::path& home) {
    if (candidate.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(candidate, ec)) return std::nullopt;
    // Both sides are resolved before comparing, so a symbolic link to the home folder counts as
    // home too.
    const fs::path absolute = fs::weakly_canonical(candidate, ec);
    if (!home.empty() && absolute == fs::weakly_canonical(home, ec)) return std::nullopt;
    return absolute.empty() ? candidate : absolute;
}

} // namespace

std::optional<fs::path> PicturesFolder::fromUserDirs(const std::string& text, const fs::path& home) {
    std::istringstream lines(text);
    std::optional<fs::path> found;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos || trimmed(line.substr(0, eq)) != "XDG_PICTURES_DIR") continue;
        std::string value = trimmed(line.substr(eq + 1));
        // A lone quote is both front and back, hence the size check. Quotes must go before the
        // expansion, which looks for its prefix at the very start.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        value = expandHome(value, home);
        // An empty value leaves an earlier entry standing.
        if (value.empty()) continue;
        fs::path path(value);
        found = path.is_absolute() ? path : home / path; // the last entry wins, as when the shell reads it
    }
    return found;
}

std::optional<fs::path> PicturesFolder::find(const Environment& env, bool desktopDefaults) {
    const char* homeValue = env("HOME");
    const fs::path home = homeValue && *homeValue ? fs::path(homeValue) : fs::path();
    if (const char* explicitDir = env("XDG_PICTURES_DIR"); explicitDir && *explicitDir)
        return usable(expandHome(explicitDir, home), home);
    if (!desktopDefaults || home.empty()) return std::nullopt;
    const char* configValue = env("XDG_CONFIG_HOME");
    const fs::path config = configValue && *configValue ? fs::path(configValue) : home / ".config";
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        // Without an entry, or when the file cannot be opened, the search goes on to the default
        // below.
        if (auto entry = fromUserDirs(text.str(), home)) return usable(*entry, home);
    }
    return usable(home / "Pictures", home);
}

std::optional<fs::path> PicturesFolder::find(bool desktopDefaults) {
    return find([](const char* name) -> const char* { return std::getenv(name); }, desktopDefaults);
}

} // namespace platform::host
