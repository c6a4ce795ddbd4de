#pragma once
// The executable's arguments:
//   NewTintora [--headless] [--trace] [--script FILE] [--screenshot FILE] [--device phone|notch|pad]
//              [--sandbox DIR] [--photo-library DIR] [--database PATH|URL] [--settings PLIST]
//              [--no-mail] [--version] [PHOTO|URL]
// Options take their value as the next argument or after '=' (--device=pad).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    std::string url; // a link of the app, or a photo given as a file:// URL, handed to the app after launch
    // The photo given cannot be opened: "cannot open the photo PATH: WHY". `url` still names
    // it, so that the app can say so where no terminal shows this.
    std::string photoProblem;

    // What a PHOTO|URL argument is: a photo, as a path or a file:// URI (a file manager's
    // spelling), handed on as the file URL of its absolute path; or a link of the app's own
    // URL schemes (its bundle's CFBundleURLSchemes), handed on as it is. Any other URL is not
    // understood. A photo that cannot be opened (missing, unreadable, no photo) is still a
    // photo, with `problem` saying why. The same reading serves a photo handed over by a
    // second launch and one dropped on the window.
    struct OpenArgument {
        bool isPhoto = false;
        std::string url;
        std::string problem;        // photos only: "cannot open the photo PATH: WHY", or empty
        std::filesystem::path file; // photos only: the absolute path
    };
    // nullopt with `error` set when `text` is not understood.
    static std::optional<OpenArgument> openArgument(const std::string& text, std::string* error = nullptr);

    // nullopt with `error` set when the arguments are not understood.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string* error = nullptr);
    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string* error = nullptr);

    static std::string usage(const std::string& program);

    // A name or text from outside (an argument, a file's contents, another process's answer)
    // as a message on the terminal shows it: escaped as log lines escape names, so that a
    // control character in it neither steers the terminal nor starts a line of its own.
    static std::string shown(std::string_view given);
};

} // namespace platform::host
