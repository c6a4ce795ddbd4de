/*
 * Turns the executable's arguments into a CommandLine and decides whether a lone argument names a
 * photo or a link of the app. parse walks the arguments once, passes what is not an option to
 * openArgument, and checks the device name last. There are two kinds of failure: an argument that
 * is not understood gives nullopt and a message, while a photo that cannot be opened still gives a
 * result, with the problem recorded in it. Argument text passes through shown before it enters a
 * message.
 */
#include "platform/host/CommandLine.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#ifdef TINTORA_HOST_HAS_PHOTOS
#include "platform/photos/AssetProbe.h"
#endif
#include "platform/ui/DeviceProfile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace platform::host {

namespace {

// Judges the spelling only: a letter, then letters, digits, '+', '-' or '.', then a colon with
// something after it. "./a:b" fails because of the '.' in front, and "photo:" because nothing
// follows. A file called "a:b.jpg" passes, which is why openArgument also looks for an existing
// file.
bool looksLikeURL(const std::string& s) {
    auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = s[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// The URL schemes the app's bundle claims as its own (lower case).
std::vector<std::string> appLinkSchemes() {
    std::vector<std::string> schemes;
    // Kept in a named variable because `list` points into it. A missing key or a value that is not
    // an array is skipped, leaving the list empty.
    const auto types = foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    if (const auto* list = types.asArray())
        for (const auto& type : *list)
            if (const auto* names = type["CFBundleURLSchemes"].asArray())
                for (const auto& name : *names) {
                    // openArgument compares schemes by exact equality, so the casing stored here
                    // matters.
                    std::string scheme = name.toString();
                    for (char& c : scheme)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (!scheme.empty()) schemes.push_back(scheme);
                }
    return schemes;
}

} // namespace

std::string CommandLine::shown(std::string_view given) {
    // The log's escaping, without the quotes a log line puts around a name.
    const std::string quoted = foundation::log::quoted(given);
    // Relies on log::quoted adding one character at each end. An empty text comes back as the two
    // quotes alone, and substr(1, 0) gives an empty string.
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<CommandLine::OpenArgument> CommandLine::openArgument(const std::string& text,
                                                                   std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<OpenArgument> {
        if (error) *error = message;
        return std::nullopt;
    };
    std::error_code ec;
    std::filesystem::path file;
    // Tested before the general URL case, which "file:" would match as well and where it would be
    // looked up among the app's own schemes.
    if (text.rfind("file:", 0) == 0) {
        auto url = foundation::URL::parse(text);
        if (!url || !url->isFileURL() || url->path().empty() || url->path().front() != '/')
            return fail("not a file URL: " + shown(text));
        if (const auto host = url->host(); !host.empty() && host != "localhost")
            return fail("not a file on this machine: " + shown(text));
        file = url->path();
    } else if (looksLikeURL(text) && !std::filesystem::exists(text, ec)) {
        // A link only when it is one of the app's own; a file of that name wins.
        const auto url = foundation::URL::parse(text);
        // Text that does not parse gets an empty scheme and is refused together with foreign
        // schemes.
        const std::string scheme = url ? url->scheme() : "";
        const auto own = appLinkSchemes();
        if (scheme.empty() || std::find(own.begin(), own.end(), scheme) == own.end()) {
            // Lists the accepted schemes for the message: "one" and "two" become "one:, two:".
            std::string names;
            for (const auto& s : own)
                names += (names.empty() ? "" : ", ") + s + ":";
            return fail("neither a photo file nor a link of the app (" + names + "): " + shown(text));
        }
        OpenArgument link;
        link.url = text;
        return link;
    } else {
        // Refused before the path is made absolute, since an empty name points at no file.
        if (text.empty()) return fail("an empty photo name");
        // A relative name is resolved against this process's current directory, so the result
        // keeps its meaning when it is handed elsewhere.
        file = std::filesystem::absolute(text, ec);
    }
    OpenArgument photo;
    photo.isPhoto = true;
    // Tidies the text of the path without looking at the disk: /pics/./a/../b.jpg becomes
    // /pics/b.jpg.
    photo.file = file.lexically_normal();
    photo.url = foundation::URL::fileURLWithPath(photo.file.string()).absoluteString();
#ifdef TINTORA_HOST_HAS_PHOTOS
    auto why = photos::AssetProbe::whyNotAPhoto(photo.file);
#else
    // Without the photos module the file's contents are not examined; being a regular file is
    // enough.
    std::optional<std::string> why;
    if (!std::filesystem::is_regular_file(photo.file, ec)) why = "there is no such file";
#endif
    // The photo is returned even with a problem, its `url` already set, so the caller can still
    // name it.
    if (why) photo.problem = "cannot open the photo " + shown(photo.file.string()) + ": " + *why;
    return photo;
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<CommandLine> {
        if (error) *error = message;
        return std::nullopt;
    };
    CommandLine cl;
    // Uses an index rather than a range loop because an option may consume the argument after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Flags match as whole words. "--trace=1" is therefore no flag: it falls through to the
        // options with values and is refused there as unknown.
        if (arg == "--headless") {
            cl.headless = true;
            continue;
        }
        if (arg == "--trace") {
            cl.trace = true;
            continue;
        }
        if (arg == "--no-mail") {
            cl.noMail = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
            continue;
        }
        if (arg == "--version") {
            cl.version = true;
            continue;
        }
        // A word with a single dash other than -h does not enter here and is read as a photo name
        // or link.
        if (arg.rfind("--", 0) == 0) {
            std::string name = arg, value;
            bool hasValue = false;
            // Splits at the first '=' only, so "--sandbox=/tmp/a=b" gives the value "/tmp/a=b".
            if (auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
            std::string* target = nullptr;
            if (name == "--script")
                target = &cl.scriptPath;
            else if (name == "--screenshot")
                target = &cl.screenshotPath;
            else if (name == "--device")
                target = &cl.device;
            else if (name == "--sandbox")
                target = &cl.sandboxDir;
            else if (name == "--photo-library")
                target = &cl.photoLibraryDir;
            else if (name == "--database")
                target = &cl.database;
            else if (name == "--settings")
                target = &cl.settingsPath;
            // Checked before a value is fetched, so the message names the unknown option and not a
            // missing value.
            if (!target) return fail("unknown option " + shown(name));
            if (!hasValue) {
                if (i + 1 >= args.size()) return fail("option " + shown(name) + " needs a value");
                // The next argument is taken whatever it looks like, even if it starts with "--".
                // When an option is repeated, the last value wins.
                value = args[++i];
            }
            // Catches both "--device=" and an empty argument after "--device".
            if (value.empty()) return fail("option " + shown(name) + " needs a non-empty value");
            *target = value;
            continue;
        }
        // A non-empty `url` marks that a photo or link was already given; a photo with a problem
        // counts too, as its `url` is set.
        if (!cl.url.empty())
            return fail("more than one photo or URL given: " + shown(cl.url) + " and " + shown(arg));
        std::string why;
        auto opened = openArgument(arg, &why);
        if (!opened) return fail(why);
        cl.url = opened->url;
        cl.photoProblem = opened->problem;
    }
    // Done after the loop so that the final value is the one checked, the default included. An
    // unknown device fails the parse even alongside --help.
    if (!ui::DeviceProfile::named(cl.device))
        return fail("unknown device " + shown(cl.device) + " (phone, notch or pad)");
    return cl;
}

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, std::string* error) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program's name. A null entry becomes an empty string, which parse
    // refuses both as a photo name and as an option's value.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return parse(args, error);
}

// The text is written by hand and not derived from parse, so a change to the options or the device
// names there has to be repeated here.
std::string CommandLine::usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--trace] [--script FILE] [--screenshot FILE] [--device phone|notch|pad]\n"
           "       [--sandbox DIR] [--photo-library DIR] [--database PATH|URL] [--settings PLIST]\n"
           "       [--no-mail] [--version] [PHOTO|URL]\n"
           "  --headless         run without a window on a virtual clock\n"
           "  --trace            log timing spans (decoding, scaling, masks, GL set-up, animations)\n"
           "  --script FILE      run UI driver commands, one a line\n"
           "  --screenshot FILE  write a PNG of the screen when the script ends or the window closes\n"
           "                     (a run with a script ends when the script does)\n"
           "  --device NAME      the device to behave as (default phone)\n"
           "  --sandbox DIR      keep the app's folders in DIR\n"
           "  --photo-library DIR  use DIR as the photo library (default: the Pictures folder,\n"
           "                     else a sample library in the sandbox)\n"
           "  --database PATH|URL  read the realtime database from a JSON snapshot file or a REST\n"
           "                     server (https; http: loopback only) instead of the bundled snapshot; the\n"
           "                     setting DatabaseServerCAFile names a private CA for that server\n"
           "  --settings PLIST   property list whose keys replace the build settings\n"
           "  --no-mail          behave as a device without a mail account\n"
           "  --version          print the version and exit\n"
           "  PHOTO              a photo file (a path or a file:// URI) to open in the selective-colour\n"
           "                     editor, as if picked from the library\n"
           "  URL                a link of the app (its own URL scheme) handed to it after launch\n"
           "exit status: 0 ok, 1 failure, 2 usage or script error, 3 expectation failed\n";
}

} // namespace platform::host
