#pragma once
// Resources shipped with the app (or a library), found by name and type anywhere in the
// bundle's folder tree. Lookups search the named subdirectory (or the root) first, then
// deeper folders breadth-first with folder names in byte order, so the answer is the
// same on every machine. The main bundle is the repository's resources/ folder unless
// the host points it elsewhere.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::foundation {

class Bundle {
public:
    static Bundle& main();
    // Repoints the main bundle (a packaged copy, a test folder); empty restores the default.
    static void setMainPath(const std::filesystem::path& path);
    // A bundle rooted at `dir`; nullptr when `dir` is not a folder.
    static std::shared_ptr<Bundle> withPath(const std::filesystem::path& dir);

    explicit Bundle(std::filesystem::path root);

    std::filesystem::path bundlePath() const;
    std::filesystem::path resourcePath() const { return bundlePath(); }

    // `type` is the extension with or without its dot; empty matches `name` as a whole
    // file name. `subdirectory` limits the search to that folder (and below). Returns an
    // empty string when nothing matches.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& subdirectory = "") const;
    // Every file with that extension (empty: every file), in the same stable order.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type,
                                                     const std::string& subdirectory = "") const;
    // Every file as above, and every folder the walk lists (the root first): `folder` is
    // called for each folder before its entries are read, so an index built from one walk
    // can tell later whether a folder changed after it was listed.
    std::vector<std::string>
    pathsOfAllResources(const std::function<void(const std::filesystem::path& folder)>& folder) const;

    // The bundle's "Info.plist" (XML or binary) at its root, or empty.
    Dictionary infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const;
    std::string bundleIdentifier() const {
        return objectForInfoDictionaryKey("CFBundleIdentifier").toString();
    }

private:
    std::filesystem::path searchRoot(const std::string& subdirectory) const;
    std::filesystem::path m_root; // empty for the main bundle: follows setMainPath
};

} // namespace platform::foundation
