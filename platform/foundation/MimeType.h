#pragma once
// The MIME type of a file extension ("jpeg" -> "image/jpeg"), from the desktop's
// shared-mime-info glob list when it is installed, else from a small built-in table of the
// types the app sends and reads. Extensions compare without case and without a leading dot.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::foundation {

class MimeType {
public:
    MimeType() = delete;

    // nullopt when neither the glob list nor the table knows the extension.
    static std::optional<std::string> forExtension(const std::string& extension);

    // The same against one globs2 file (tests; another installation's list).
    static std::optional<std::string> forExtension(const std::string& extension,
                                                   const std::filesystem::path& globs2);
    // The built-in table alone.
    static std::optional<std::string> builtIn(const std::string& extension);
};

} // namespace platform::foundation
