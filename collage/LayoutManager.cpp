/*
 * Takes a finished content download through to the shape store: the observer set up in the
 * constructor passes each pack to updateWithDownloadedLayouts, which moves to the main thread when
 * needed and calls mergePackFolder. That method first collects the folder's lists, then validates
 * them, and only afterwards hands the accepted ones to the collage document, the preference record
 * and the delegate. One shared instance sits behind a mutex, while an atomic flag lets a caller
 * ask whether a manager was made without making one.
 */
#include "collage/LayoutManager.h"

#include "collage/COLDataController.h"
#include "collage/CollageTemplateValidator.h"
#include "device/Folder.h"
#include "projects/services/UserPreference.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tintora {

namespace fs = std::filesystem;
namespace flog = platform::foundation::log;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {
std::mutex g_layoutManagerLock;
std::unique_ptr<LayoutManager> g_layoutManager;
std::atomic<bool> g_layoutManagerCreated{false};
} // namespace

LayoutManager& LayoutManager::shared() {
    std::lock_guard<std::mutex> lock(g_layoutManagerLock);
    if (!g_layoutManager) g_layoutManager = std::make_unique<LayoutManager>();
    return *g_layoutManager;
}

bool LayoutManager::isCreated() {
    return g_layoutManagerCreated.load();
}

void LayoutManager::resetForTesting() {
    // Moved out under the lock but destroyed when the function returns, so the manager's
    // destructor does not run while the lock is held.
    std::unique_ptr<LayoutManager> old;
    {
        std::lock_guard<std::mutex> lock(g_layoutManagerLock);
        old = std::move(g_layoutManager);
    }
    g_layoutManagerCreated = false;
}

LayoutManager::LayoutManager() {
    g_layoutManagerCreated = true;
    m_downloadObserver = ContentPackInstalled::observe(
        [this](const ContentPackInstalled& pack) { updateWithDownloadedLayouts(pack); });
}

LayoutManager::~LayoutManager() = default;

bool LayoutManager::isSafePackFolderName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", which would name the root itself or its
    // parent. "summer.pack" passes, "../summer" does not.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    // The explicit length 3 keeps the NUL character in the search set; built from the literal
    // alone, the string would end before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

fs::path LayoutManager::packRoot() {
    Folder folder(std::string(COLDataController::kLayoutPackFolder), Folder::kDocumentDirectory);
    folder.createFolderIfNotExist();
    return fs::path(folder.path());
}

void LayoutManager::updateWithDownloadedLayouts(const ContentPackInstalled& pack) {
    if (!pack.layoutFolder) return; // fonts, filters, artworks
    std::string folder = *pack.layoutFolder;
    // The shape store and the preference record belong to the main thread.
    if (platform::foundation::RunLoop::main().isMainThread()) {
        mergePackFolder(folder);
        return;
    }
    platform::foundation::dispatch::main().async([folder] {
        // The block holds the folder name rather than this, and looks the manager up when it runs.
        // Without the isCreated test, a reset in between would make shared() build a new manager.
        if (isCreated()) shared().mergePackFolder(folder);
    });
}

bool LayoutManager::mergePackFolder(const std::string& folder) {
    if (!isSafePackFolderName(folder)) {
        flog::warning("LayoutManager: a layout pack with an unsafe folder name is refused");
        return false;
    }
    fs::path root = packRoot();
    fs::path dir = root / folder;
    std::error_code ec;
    std::vector<fs::path> lists;
    bool listed = false;
    // symlink_status describes the entry itself, where status would follow a link and describe its
    // target.
    auto status = fs::symlink_status(dir, ec);
    if (!ec && fs::is_symlink(status)) {
        flog::warning("LayoutManager: the layout pack folder " + flog::quoted(folder) +
                      " is a symbolic link; refused");
        return false;
    }
    if (!ec && fs::is_directory(status)) {
        auto canonicalRoot = fs::weakly_canonical(root, ec);
        auto canonicalDir = fs::weakly_canonical(dir, ec);
        if (ec || canonicalDir.parent_path() != canonicalRoot) {
            flog::warning("LayoutManager: the layout pack folder " + flog::quoted(folder) +
                          " is outside the pack folder; refused");
            return false;
        }
        listed = true;
        std::size_t entries = 0;
        for (fs::directory_iterator iter(dir, ec), end; !ec && iter != end; iter.increment(ec)) {
            // Entries of every type count towards the limit, not just lists, so the 257th refuses
            // the pack.
            if (++entries > kMaxPackEntries) {
                flog::warning("LayoutManager: the layout pack " + flog::quoted(folder) +
                              " has too many entries; refused");
                return false;
            }
            auto entryStatus = iter->symlink_status(ec);
            if (ec) break;
            if (fs::is_symlink(entryStatus)) {
                flog::warning("LayoutManager: the layout pack " + flog::quoted(folder) +
                              " holds a symbolic link; refused");
                return false;
            }
            // Subfolders and other files are passed over without refusing the pack. The extension
            // match is case-sensitive.
            if (iter->path().extension() != ".plist" || !fs::is_regular_file(entryStatus)) continue;
            auto size = fs::file_size(iter->path(), ec);
            if (ec || size > CollageTemplateValidator::kMaxFileBytes) {
                flog::warning("LayoutManager: the layout pack " + flog::quoted(folder) +
                              " holds a list larger than 2 MB; refused");
                return false;
            }
            lists.push_back(iter->path());
        }
        // A listing error does not refuse the pack: the lists gathered before it still go on to
        // validation.
        if (ec)
            flog::warning("LayoutManager: the layout pack " + flog::quoted(folder) +
                          " could not be listed in full");
    }
    // Directory iteration has no guaranteed order; sorting by path gives the same merge order on
    // each run.
    std::sort(lists.begin(), lists.end());

    // Every list is checked before anything of the pack is merged.
    std::vector<std::pair<std::string, Value>> good;
    for (const auto& path : lists) {
        std::string reason;
        auto root = CollageTemplateValidator::readDictionaryFile(path, &reason);
        if (root && !CollageTemplateValidator::validateShapeFile(*root, &reason)) root.reset();
        if (!root) {
            flog::warning("LayoutManager: " + flog::quoted(folder + "/" + path.filename().string()) +
                          " skipped: " + reason);
            continue;
        }
        good.emplace_back(path.filename().string(), std::move(*root));
    }
    // A missing folder is not a refusal either: an empty record list goes on to the preference
    // record, the delegate is still told and the result is true.
    if (!listed) flog::info("LayoutManager: no layout pack folder " + flog::quoted(folder));

    auto doc = COLDataController::shared();
    Array records;
    for (auto& [file, root] : good) {
        doc->updateLayoutsAfterDownload(root, std::string(COLDataController::kLayoutPackFolder) + "/" +
                                                  folder + "/" + file);
        records.push_back(
            Dictionary{{"coreLayoutDictionary", root}, {"layoutFolder", folder}, {"layoutFile", file}});
    }
    if (auto pref = UserPreference::defaultPreference()) {
        pref->updateDownloadedLayoutsWith(records);
        pref->save();
    }
    if (auto d = delegate.lock()) d->updateAfterLayoutDownload();
    return true;
}

} // namespace tintora
