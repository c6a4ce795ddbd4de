#pragma once
// The executable's arguments:
//   NewTintora [--headless] [--trace] [--script FILE] [--screenshot FILE] [--device phone|notch|pad]
//              [--sandbox DIR] [--photo-library DIR] [--database PATH|URL] [--settings PLIST]
//              [--no-mail] [--version] [PHOTO|URL]
// Options take their value as the next argument or after '=' (--device=pad).

#include <optional>
#include <string>
#include <vector>

namespace platform::host {

class CommandLine {
public:
    bool headless = false;
    bool help = false;
    bool version = false;
    bool trace = false;  // timing spans to the log (see foundation/Trace.h)
    bool noMail = false; // the device has no mail account: the composer cannot send
    std::string scriptPath;
    std::string screenshotPath;
    std::string device = "phone";
    std::string sandboxDir;
    std::string photoLibraryDir;
    std::string database;     // a JSON snapshot file or an http(s) REST server
    std::string settingsPath; // a property list of build-setting overrides
    std::string url; // a deep link, or a photo given as a file:// URL, handed to the app after launch

    // nullopt with `error` set when the arguments are not understood.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string* error = nullptr);
    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string* error = nullptr);

    static std::string usage(const std::string& program);
};

} // namespace platform::host
