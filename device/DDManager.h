#pragma once
// Folders under the user's Documents: the one picked videos are copied into.

#include <filesystem>
#include <string>

namespace tintora {

class DDManager {
public:
    DDManager() = delete;
    // Documents/<name>, created (with intermediate folders) when missing; a creation error
    // is logged and the path returned all the same.
    static std::filesystem::path directoryURL(const std::string& named);
    // Removes the file or folder; an error is logged and otherwise ignored.
    static void removeItem(const std::filesystem::path& at);
};

} // namespace tintora
