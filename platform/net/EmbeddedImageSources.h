#pragma once
// Image locations answered from packaged folders instead of the network: a URL prefix is
// mapped to a folder, and a URL that starts with it names the file at the rest of the URL
// under that folder. The rest must stay inside the folder: no "..", no absolute path, no
// backslash or NUL, and no symbolic link that leads out of it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

class EmbeddedImageSources {
public:
    // Maps `prefix` (compared byte for byte) to `folder`; a later mapping of the same
    // prefix replaces it. An empty prefix or a folder that does not exist is ignored.
    void add(const std::string& prefix, const std::filesystem::path& folder);
    void clear();
    // Whether `url` falls under a mapped prefix (it is then never fetched from the network).
    bool handles(const std::string& url) const;
    // The file for `url`: nullopt when no prefix maps it or the rest is refused.
    std::optional<std::filesystem::path> fileForURL(const std::string& url) const;

    // The file under `folder` named by `relative`, confined to the folder; nullopt when the
    // name is refused or the file does not exist.
    static std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& folder,
                                                             const std::string& relative);

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::filesystem::path>> m_sources;
};

} // namespace platform::net
