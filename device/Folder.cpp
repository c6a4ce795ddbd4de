/*
 * Settles a folder's path while the object is built: the name is screened, joined to a standard
 * directory, created on disk if needed and stored as a URL. Listing, lookup and deletion work from
 * that stored URL, so changing the public name or directory type affects them only after
 * createFolderIfNotExist runs again. Listing handles bare names first and turns them into File
 * objects last.
 */
#include "device/Folder.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tintora {

namespace fs = std::filesystem;
using platform::foundation::Sandbox;
using platform::foundation::URL;
namespace log = platform::foundation::log;

namespace {
// Works byte by byte; taking each one as unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

Folder::Folder(const std::optional<std::string>& name, std::uint64_t type) : searchDirectoryType(type) {
    // A name that would leave the standard folder is refused: the default name stands in.
    if (name && !name->empty() && name->find('/') == std::string::npos && *name != "." && *name != "..")
        defaultName = *name;
    // Must follow the name check, because the path is built from defaultName. A name such as "a/b"
    // or ".." arrives here as "untitled folder".
    createFolderIfNotExist();
}

std::string Folder::getUserDirectoryPath() const {
    switch (searchDirectoryType) {
    case kLibraryDirectory:
        return Sandbox::library().string();
    case kCachesDirectory:
        return Sandbox::caches().string();
    case kApplicationSupportDirectory:
        return Sandbox::applicationSupport().string();
    case kDocumentDirectory:
        return Sandbox::documents().string();
    default:
        log::warning("Folder: unknown directory type " + std::to_string(searchDirectoryType) +
                     ", using Documents");
        return Sandbox::documents().string();
    }
}

void Folder::createFolderIfNotExist() {
    const std::string p = (fs::path(getUserDirectoryPath()) / defaultName).string();
    std::error_code ec;
    // Made (or checked) one folder at a time without following a link: a link planted at
    // the folder is set aside, so nothing put in the folder lands outside the app's.
    const bool existed = fs::is_directory(fs::symlink_status(p, ec));
    // The earlier existence check only selects the log message; creation is attempted either way.
    if (std::string why; !Sandbox::createFolder(p, &why)) {
        log::error(log::format("%s failed to create reason %s", p.c_str(), why.c_str()));
    } else if (existed) {
        log::debug(log::format("createRootDirectoryIfNotExist %s already exist", p.c_str()));
    } else {
        log::debug(log::format("createRootDirectoryIfNotExist %s created", p.c_str()));
    }
    // Set even when creation failed, so exist() can still be asked about the intended path.
    folderPathUrl = URL::fileURLWithPath(p + "/");
}

bool Folder::exist() const {
    std::error_code ec;
    return fs::exists(path(), ec);
}

std::vector<std::shared_ptr<File>> Folder::filesSearchBy(const std::optional<std::string>& fragment) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(path(), ec), end;
    if (ec) return {};
    for (; it != end; it.increment(ec)) {
        if (ec) return {};
        names.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable. The order
    // is by byte value, which puts "B" before "a", and the filter below preserves it.
    std::sort(names.begin(), names.end());
    if (fragment && !fragment->empty()) {
        // Both sides are lowered before the search: "IMG" keeps "my_img2.png" and drops
        // "notes.txt".
        const std::string f = lower(*fragment);
        names.erase(
            std::remove_if(names.begin(), names.end(),
                           [&](const std::string& n) { return lower(n).find(f) == std::string::npos; }),
            names.end());
    }
    return files(names);
}

// Joins each name to the folder path in the given order, without checking that the file exists.
std::vector<std::shared_ptr<File>> Folder::files(const std::vector<std::string>& names) const {
    std::vector<std::shared_ptr<File>> out;
    for (auto& n : names)
        out.push_back(File::initWithUrl(URL::fileURLWithPath((fs::path(path()) / n).string())));
    return out;
}

void Folder::deleteAllFiles() const {
    // The listing is complete before the first removal, so deleting cannot disturb the iteration.
    // Subfolders go too, and one failed removal does not stop the rest.
    for (auto& f : filesSearchBy(std::nullopt))
        f->deleteFile();
}

bool Folder::fileExistByName(const std::string& name) const {
    std::error_code ec;
    return fs::exists(fs::path(path()) / name, ec);
}

} // namespace tintora
