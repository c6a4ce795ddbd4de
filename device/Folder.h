#pragma once
// A named folder directly under one of the app's standard folders (Documents in practice),
// created on first use; lists, filters and deletes its entries.

#include "device/File.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class Folder {
public:
    // Standard folder identifiers, numbered as the platform numbers them.
    static constexpr std::uint64_t kLibraryDirectory = 5;
    static constexpr std::uint64_t kDocumentDirectory = 9;
    static constexpr std::uint64_t kCachesDirectory = 13;
    static constexpr std::uint64_t kApplicationSupportDirectory = 14;

    Folder(const std::optional<std::string>& name, std::uint64_t searchDirectoryType);
    static std::shared_ptr<Folder> initWithName(const std::optional<std::string>& name,
                                                std::uint64_t searchDirectoryType) {
        return std::make_shared<Folder>(name, searchDirectoryType);
    }

    std::string defaultName = "untitled folder";
    std::uint64_t searchDirectoryType = kDocumentDirectory;
    platform::foundation::URL folderPathUrl = platform::foundation::URL::fileURLWithPath("/");

    void createFolderIfNotExist();
    std::string getUserDirectoryPath() const;
    std::string path() const { return folderPathUrl.path(); }
    bool exist() const;
    // Direct entries whose names contain `fragment` ignoring case (every entry for none or "").
    std::vector<std::shared_ptr<File>> filesSearchBy(const std::optional<std::string>& fragment) const;
    std::vector<std::shared_ptr<File>> files(const std::vector<std::string>& names) const;
    void deleteAllFiles() const;
    bool fileExistByName(const std::string& name) const;
};

} // namespace tintora
