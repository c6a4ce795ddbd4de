/*
 * Finds resource files by walking a bundle's folder tree afresh on each lookup, with no index kept
 * in between. A bundle either has a root of its own or, with an empty one, asks for the main path
 * each time it is used, so repointing that path reaches bundles already handed out. Searches share
 * one walk, whose visitor decides when to stop. The main path override is shared by all threads
 * and guarded by a mutex.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {
std::mutex g_bundleMutex;
// Empty means no override: bundlePath() then falls back to defaultMainPath().
fs::path g_mainPath;

// Where the resources are, looked for once: an installed copy keeps them at a fixed place
// relative to its program (so the installed tree can be moved as a whole); a program run
// from the build tree uses the checkout's folder; without either, "resources" in the
// working folder.
fs::path findMainPath() {
    std::error_code ec;
#ifdef TINTORA_INSTALLED_RESOURCES
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !program.empty()) {
        const fs::path installed = (program.parent_path() / TINTORA_INSTALLED_RESOURCES).lexically_normal();
        // Info.plist marks an installed copy; without it the search goes on to the next place.
        if (fs::is_regular_file(installed / "Info.plist", ec)) return installed;
    }
#endif
#ifdef TINTORA_RESOURCES_DIR
    if (fs::is_directory(TINTORA_RESOURCES_DIR, ec)) return fs::path(TINTORA_RESOURCES_DIR);
#endif
    return fs::current_path(ec) / "resources";
}

fs::path defaultMainPath() {
    // The static makes the first answer stick: changing the working folder later does not move the
    // default.
    static const fs::path path = findMainPath();
    return path;
}

std::string normalisedType(const std::string& type) {
    if (!type.empty() && type[0] == '.') return type.substr(1);
    return type;
}

// Visits files folder by folder, breadth-first, each folder's entries in byte order.
// Stops when `visit` returns true. Symlinked folders are not followed (no loops).
// `enter` sees each folder before its entries are read.
template <class F, class G = void (*)(const fs::path&)>
void walk(
    const fs::path& root, F&& visit, G&& enter = [](const fs::path&) {}) {
    std::deque<fs::path> folders{root};
    while (!folders.empty()) {
        fs::path dir = std::move(folders.front());
        folders.pop_front();
        enter(dir);
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        // Errors go to ec instead of being thrown: a folder that cannot be opened adds no entries,
        // and one that fails midway keeps those read so far.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        for (const auto& e : entries) {
            // A link to a folder fails both tests and is passed over; a link to a regular file
            // passes the second, because is_regular_file follows links.
            if (e.is_symlink(ec) ? false : e.is_directory(ec)) {
                folders.push_back(e.path());
            } else if (e.is_regular_file(ec)) {
                if (visit(e.path())) return;
            }
        }
    }
}
} // namespace

Bundle& Bundle::main() {
    static Bundle bundle{fs::path()};
    return bundle;
}

void Bundle::setMainPath(const fs::path& path) {
    std::lock_guard lock(g_bundleMutex);
    g_mainPath = path;
}

std::shared_ptr<Bundle> Bundle::withPath(const fs::path& dir) {
    std::error_code ec;
    // An empty path must not get through: a Bundle with an empty root acts as the main one.
    if (dir.empty() || !fs::is_directory(dir, ec)) return nullptr;
    return std::make_shared<Bundle>(dir);
}

Bundle::Bundle(fs::path root) : m_root(std::move(root)) {}

fs::path Bundle::bundlePath() const {
    if (!m_root.empty()) return m_root;
    std::lock_guard lock(g_bundleMutex);
    return g_mainPath.empty() ? defaultMainPath() : g_mainPath;
}

fs::path Bundle::searchRoot(const std::string& subdirectory) const {
    fs::path root = bundlePath();
    if (subdirectory.empty()) return root;
    // Normalising folds the inner steps, so only a leading ".." is left to test for: "a/../b"
    // becomes "b" and passes, while "a/../../b" becomes "../b" and gives the empty path that
    // callers take as a refusal.
    fs::path sub = fs::path(subdirectory).lexically_normal();
    // A resource name never leads out of the bundle.
    if (sub.is_absolute() || (!sub.empty() && *sub.begin() == "..")) return {};
    return root / sub;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& subdirectory) const {
    if (name.empty() && type.empty()) return {};
    fs::path root = searchRoot(subdirectory);
    if (root.empty()) return {};
    std::string ext = normalisedType(type);
    std::string wanted = ext.empty() ? name : name + "." + ext;
    // A name may carry folders of its own ("Shaders/blur"); then it is matched as a path.
    bool hasFolders = wanted.find('/') != std::string::npos;
    std::string found;
    // With a type alone, the first file of that type in walk order wins.
    if (name.empty()) {
        walk(root, [&](const fs::path& p) {
            if (p.extension() == "." + ext) {
                found = p.string();
                return true;
            }
            return false;
        });
        return found;
    }
    if (hasFolders) {
        // Looked up at this one place under the root, not searched for in deeper folders. A
        // relative form that starts with ".." shows that the name climbed out of the root.
        fs::path direct = (root / wanted).lexically_normal();
        std::error_code ec;
        auto rel = direct.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != ".." && fs::is_regular_file(direct, ec)) return direct.string();
        return {};
    }
    walk(root, [&](const fs::path& p) {
        if (p.filename() == wanted) {
            found = p.string();
            return true;
        }
        return false;
    });
    return found;
}

std::vector<std::string> Bundle::pathsForResourcesOfType(const std::string& type,
                                                         const std::string& subdirectory) const {
    std::vector<std::string> out;
    fs::path root = searchRoot(subdirectory);
    if (root.empty()) return out;
    std::string ext = normalisedType(type);
    walk(root, [&](const fs::path& p) {
        if (ext.empty() || p.extension() == "." + ext) out.push_back(p.string());
        // Never stops the walk, so every match is collected.
        return false;
    });
    return out;
}

std::vector<std::string>
Bundle::pathsOfAllResources(const std::function<void(const fs::path& folder)>& folder) const {
    std::vector<std::string> out;
    walk(
        bundlePath(),
        [&](const fs::path& p) {
            out.push_back(p.string());
            return false;
        },
        [&](const fs::path& dir) {
            // Calling an empty std::function throws, so the test lets a caller pass none.
            if (folder) folder(dir);
        });
    return out;
}

Dictionary Bundle::infoDictionary() const {
    // Read and parsed anew at each call. When nothing can be read, or the top value is not a
    // dictionary, the result is empty.
    auto v = PropertyList::readFile(bundlePath() / "Info.plist");
    if (v && v->isDictionary()) return *v->asDictionary();
    return {};
}

// Each call parses the file again, so take infoDictionary() once when several keys are needed. A
// missing key gives a default Value.
Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? Value() : it->second;
}

} // namespace platform::foundation
