/*
 * Serves photo fetches from an in-memory snapshot of a folder tree, writes change blocks to that
 * folder and tells observers what differs. A fetch takes the raw snapshot, scanning the folder if
 * none fits the current root, and app fetches go through a second snapshot filtered by the access
 * settings. Changes and polling both end in checkForChanges, which scans again, replaces the raw
 * snapshot and compares the two under the present access. Scans are serialised by one mutex and
 * change blocks by another; root, snapshots and observers share m_mutex, which is taken after the
 * scan mutex.
 */
#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UUID.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/Change.h"
#include "platform/photos/ChangeTransaction.h"
#include "platform/photos/LibraryIndex.h"

#include <map>
#include <set>

namespace platform::photos {

namespace fs = std::filesystem;
using namespace platform::foundation;

namespace {

// Limited counts as access here; which assets it shows is settled separately, by the selection
// handed to withAccess in visibleFrom.
bool allowed(AuthorizationStatus s) {
    return s == AuthorizationStatus::Authorized || s == AuthorizationStatus::Limited;
}

// Indexes objects by identifier for the comparison in notify. Should two share an identifier, the
// later one in the list replaces the earlier.
template <class T>
std::map<std::string, std::shared_ptr<const T>> byId(const std::vector<std::shared_ptr<const T>>& v) {
    std::map<std::string, std::shared_ptr<const T>> m;
    for (const auto& o : v)
        m[o->localIdentifier()] = o;
    return m;
}

// Maps each album's identifier to its title followed by its visible members in order. Comparing
// two such lists catches a rename, a member added or removed, and a new order, all with one
// inequality test.
std::map<std::string, std::vector<std::string>> albumMembers(const LibraryIndex& index) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto* list : {&index.smartAlbums(), &index.userAlbums()})
        for (const auto& album : *list) {
            auto& ids = out[album.collection->localIdentifier()];
            ids.push_back("title:" + album.collection->localizedTitle());
            for (const auto& a : album.members)
                if (index.isVisible(*a)) ids.push_back(a->localIdentifier());
        }
    return out;
}

} // namespace

// The instance is built on the first call, and the language makes that initialisation happen once
// even when several threads arrive together.
PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library;
    return library;
}

// The queue is serial, so asynchronous change blocks, polling rescans and background scans run one
// after another in the order they were queued.
PhotoLibrary::PhotoLibrary() : m_changeQueue(dispatch::makeSerial("PhotoLibraryChanges")) {}

// ---- Root and seeding -------------------------------------------------------------------

void PhotoLibrary::setRootPath(const fs::path& root) {
    std::lock_guard lock(m_mutex);
    // Made absolute now, so a later change of the working directory does not move the library. The
    // version goes up even when the same folder is set again, which makes a scan already running
    // discard its result.
    m_rootOverride = root.empty() ? fs::path() : fs::absolute(root);
    ++m_rootVersion;
    m_raw.reset();
    m_visible.reset();
}

fs::path PhotoLibrary::rootPath() {
    std::lock_guard lock(m_mutex);
    return resolveRootLocked();
}

fs::path PhotoLibrary::plannedRootPath() {
    std::lock_guard lock(m_mutex);
    return m_rootOverride.empty() ? Sandbox::root() / kDefaultFolderName : m_rootOverride;
}

// The caller holds m_mutex. A folder set by the host is returned as it is and never seeded; the
// default one is checked on each call, which ends early once the folder exists.
fs::path PhotoLibrary::resolveRootLocked() {
    if (!m_rootOverride.empty()) return m_rootOverride;
    const fs::path root = Sandbox::root() / kDefaultFolderName;
    seedIfNeeded(root);
    return root;
}

void PhotoLibrary::seedIfNeeded(const fs::path& root) {
    // The app makes no link in its folder: one standing for its library was planted, and
    // listing or opening photos through it would read a folder outside. It is set aside as
    // damage, as at the app's other fixed names, and the library is seeded afresh.
    Sandbox::setAsideLink(root);
    std::error_code ec;
    // The status is that of the name itself, not of a link's target. An existing folder is left
    // alone even when empty, so samples the user deleted do not come back.
    if (fs::exists(fs::symlink_status(root, ec))) return;
    // Built aside and renamed into place, so a library is never half seeded.
    const fs::path temp = root.parent_path() / (".PhotoLibrary.seeding-" + UUID::uuidString().substr(0, 8));
    fs::create_directories(temp, ec);
    if (ec) {
        log::error("photos: cannot make the photo library folder: " + ec.message());
        return;
    }
    const fs::path samples = Bundle::main().bundlePath() / kSampleFolderName;
    // If the samples folder cannot be opened, ec is set and the loop body never runs; the rename
    // below then puts an empty library in place.
    for (fs::directory_iterator it(samples, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fec;
        // Links among the samples are skipped as well, because symlink_status does not follow
        // them. A failed status query is not a regular file either, so that entry is passed over.
        if (name == "README.md" || name.empty() || name[0] == '.' ||
            !fs::is_regular_file(it->symlink_status(fec)))
            continue;
        // The user's copy, with the user's umask, not the packaged file's mode.
        std::string why;
        // One sample that fails to copy costs only that photo; the others are still copied.
        if (!Sandbox::copyFile(it->path(), temp / name, &why))
            log::warning("photos: could not copy a sample photo: " + why);
    }
    fs::rename(temp, root, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        // A rename can fail because another process seeded the folder first. The library is then
        // there and only the temporary copy is dropped, so an error is logged only when no folder
        // exists.
        if (!fs::exists(root, ignored)) log::error("photos: cannot seed the photo library: " + ec.message());
    }
}

// ---- Snapshots --------------------------------------------------------------------------

std::shared_ptr<const LibraryIndex> PhotoLibrary::rawIndex() {
    // One scan at a time, so a fetch made while the background scan runs waits for it rather
    // than reading the folder again; the root is read and the result stored under m_mutex, held
    // only briefly, so asking for the root never waits for a scan.
    std::lock_guard scanLock(m_scanMutex);
    fs::path root;
    std::optional<std::uint64_t> generation;
    bool followLinks = false;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(m_mutex);
        root = resolveRootLocked();
        // Only the default folder depends on the sandbox's generation. With a host folder both
        // sides of the comparison below are nullopt, which compare equal, so the root alone
        // decides.
        generation = m_rootOverride.empty() ? std::optional(Sandbox::generation()) : std::nullopt;
        followLinks = !m_rootOverride.empty();
        version = m_rootVersion;
        // A matching snapshot is returned without looking at the folder, so edits made on disk
        // stay unseen until checkForChanges scans again.
        if (m_raw && root == m_indexRoot && generation == m_indexGeneration) return m_raw;
    }
    std::shared_ptr<const LibraryIndex> raw = scan(root, followLinks);
    std::lock_guard lock(m_mutex);
    // The root was set anew meanwhile: that one is read when next asked for. A scan made as the
    // app ends may have been cut short; it is not kept.
    if (version != m_rootVersion || foundation::Shutdown::requested()) return raw;
    m_raw = raw;
    m_indexRoot = root;
    m_indexGeneration = generation;
    // The filtered snapshot was derived from the previous raw one, so it goes with it.
    m_visible.reset();
    return raw;
}

// Both callers hold m_scanMutex, which also guards the hook and the scanner's settings.
std::shared_ptr<LibraryIndex> PhotoLibrary::scan(const fs::path& root, bool followLinks) {
    if (m_scanHook) m_scanHook();
    // Only a library the user chose is read through links: the sandbox's own must never read
    // outside its folder.
    return m_scanner.scan(root, followLinks);
}

// Waits for a running scan to end. The hook itself must not call this, since it runs with the same
// non-recursive mutex held.
void PhotoLibrary::setScanHookForTesting(std::function<void()> hook) {
    std::lock_guard scanLock(m_scanMutex);
    m_scanHook = std::move(hook);
}

void PhotoLibrary::setScanBoundForTesting(std::size_t maxEntries) {
    std::lock_guard scanLock(m_scanMutex);
    m_scanner.setMaxEntries(maxEntries);
    std::lock_guard lock(m_mutex);
    m_raw.reset();
    m_visible.reset();
}

std::shared_ptr<const LibraryIndex>
PhotoLibrary::visibleFrom(const std::shared_ptr<const LibraryIndex>& raw) {
    auto& access = AccessSettings::shared();
    const AuthorizationStatus status = access.photoStatus();
    // Left unset unless access is limited. That differs from an empty set, which is what a limited
    // selection with nothing chosen gives.
    std::optional<std::set<std::string>> visible;
    if (status == AuthorizationStatus::Limited) visible = access.limitedSelection();
    return raw->withAccess(allowed(status), std::move(visible));
}

std::shared_ptr<const LibraryIndex> PhotoLibrary::visibleIndex() {
    auto raw = rawIndex();
    // Read before the settings it stands for: if they change while the view is built, the older
    // number is stored and the next call sees a mismatch and builds again.
    const auto version = AccessSettings::shared().version();
    std::lock_guard lock(m_mutex);
    if (!m_visible || m_visibleAccessVersion != version || raw != m_raw) {
        m_visible = visibleFrom(raw);
        m_visibleAccessVersion = version;
    }
    return m_visible;
}

LibraryIndex::ScanGaps PhotoLibrary::scanGaps() {
    return rawIndex()->scanGaps();
}

AssetPtr PhotoLibrary::assetWithLocalIdentifier(const std::string& id) {
    return rawIndex()->assetWithIdentifier(id);
}

// ---- Authorisation ----------------------------------------------------------------------

AuthorizationStatus PhotoLibrary::authorizationStatus() {
    const auto s = AccessSettings::shared().photoStatus();
    return s == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : s;
}

// The level is not looked at: both levels get the same stored status, Limited included.
AuthorizationStatus PhotoLibrary::authorizationStatusForAccessLevel(AccessLevel) {
    return AccessSettings::shared().photoStatus();
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    // The prompt is answered on the calling thread, even without a handler; only the handler's
    // call is moved to the background queue.
    auto s = AccessSettings::shared().answerPhotoPrompt();
    if (s == AuthorizationStatus::Limited) s = AuthorizationStatus::Authorized;
    if (handler) dispatch::global().async([handler = std::move(handler), s] { handler(s); });
}

void PhotoLibrary::requestAuthorizationForAccessLevel(AccessLevel,
                                                      std::function<void(AuthorizationStatus)> handler) {
    auto s = AccessSettings::shared().answerPhotoPrompt();
    if (handler) dispatch::global().async([handler = std::move(handler), s] { handler(s); });
}

void PhotoLibrary::setPromptAnswer(AuthorizationStatus answer) {
    AccessSettings::shared().setPhotoPromptAnswer(answer);
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status) {
    AccessSettings::shared().setPhotoStatus(status);
}

void PhotoLibrary::setLimitedSelection(const std::vector<std::string>& localIdentifiers) {
    AccessSettings::shared().setLimitedSelection(
        std::set<std::string>(localIdentifiers.begin(), localIdentifiers.end()));
}

// ---- Fetches ----------------------------------------------------------------------------

FetchResult<Asset> PhotoLibrary::fetchAssets(const FetchOptions& options) {
    // The query captures the options by value and takes the index as its argument, so the copy
    // kept in the result can be run on another snapshot after the caller's options are gone.
    FetchResult<Asset>::Query q = [options](const LibraryIndex& i) { return i.fetchAssets(options); };
    return {q(*visibleIndex()), q};
}

FetchResult<Asset> PhotoLibrary::fetchAssetsWithMediaType(MediaType type, const FetchOptions& options) {
    FetchOptions o = options;
    // Replaces whatever media types the caller gave: options asking for images and videos, passed
    // with Video, fetch videos only.
    o.mediaTypes = {type};
    return fetchAssets(o);
}

FetchResult<Asset> PhotoLibrary::fetchAssetsInAssetCollection(const AssetCollectionPtr& collection,
                                                              const FetchOptions& options) {
    if (!collection) return {};
    // Only the identifier is kept, so the members come from the snapshot the query is run on, not
    // from the collection object the caller holds, which may be older.
    const std::string id = collection->localIdentifier();
    FetchResult<Asset>::Query q = [options, id](const LibraryIndex& i) {
        return i.fetchAssetsInCollection(id, options);
    };
    return {q(*visibleIndex()), q};
}

FetchResult<Asset> PhotoLibrary::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& ids,
                                                                 const FetchOptions& options) {
    FetchResult<Asset>::Query q = [options, ids](const LibraryIndex& i) {
        return i.fetchAssetsWithIdentifiers(ids, options);
    };
    return {q(*visibleIndex()), q};
}

FetchResult<AssetCollection> PhotoLibrary::fetchAssetCollections(AssetCollectionType type,
                                                                 AssetCollectionSubtype subtype,
                                                                 const FetchOptions& options) {
    FetchResult<AssetCollection>::Query q = [type, subtype, options](const LibraryIndex& i) {
        return i.fetchCollections(type, subtype, options);
    };
    return {q(*visibleIndex()), q};
}

FetchResult<AssetCollection>
PhotoLibrary::fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& ids,
                                                        const FetchOptions& options) {
    FetchResult<AssetCollection>::Query q = [ids, options](const LibraryIndex& i) {
        return i.fetchCollectionsWithIdentifiers(ids, options);
    };
    return {q(*visibleIndex()), q};
}

FetchResult<Asset> PhotoLibrary::fetchAssetsUnrestricted(const FetchOptions& options) {
    FetchResult<Asset>::Query q = [options](const LibraryIndex& i) { return i.fetchAssets(options); };
    // Runs on the raw snapshot, so neither the authorisation status nor the limited selection is
    // consulted.
    return {q(*rawIndex()), q};
}

FetchResult<Asset>
PhotoLibrary::fetchAssetsInAssetCollectionUnrestricted(const AssetCollectionPtr& collection,
                                                       const FetchOptions& options) {
    if (!collection) return {};
    const std::string id = collection->localIdentifier();
    FetchResult<Asset>::Query q = [options, id](const LibraryIndex& i) {
        return i.fetchAssetsInCollection(id, options);
    };
    return {q(*rawIndex()), q};
}

FetchResult<AssetCollection> PhotoLibrary::fetchAssetCollectionsUnrestricted(AssetCollectionType type,
                                                                             AssetCollectionSubtype subtype) {
    FetchResult<AssetCollection>::Query q = [type, subtype](const LibraryIndex& i) {
        return i.fetchCollections(type, subtype, {});
    };
    return {q(*rawIndex()), q};
}

// ---- Changes ----------------------------------------------------------------------------

std::optional<PhotosError> PhotoLibrary::runChanges(const std::function<void()>& changes) {
    std::lock_guard changesLock(m_changesMutex);
    if (!allowed(AccessSettings::shared().photoStatus()))
        return PhotosError::photos(PhotosErrorCode::AccessDenied,
                                   "the app has no access to the photo library");
    // Taken before the block runs: it is what the requests are applied against, and it leaves a
    // baseline for the rescan below to compare with.
    auto raw = rawIndex();
    const fs::path root = rootPath();
    ChangeTransaction tx;
    // Set as current only while the block runs, so the requests it makes are recorded in this
    // transaction.
    ChangeTransaction::setCurrent(&tx);
    if (changes) changes();
    ChangeTransaction::setCurrent(nullptr);
    std::vector<std::string> created;
    auto error = tx.apply(root, *raw, created);
    // Has to come before the rescan. notify filters by the selection as it then stands, so a photo
    // just saved under limited access would otherwise be hidden from observers and not reported as
    // inserted.
    if (!created.empty() && AccessSettings::shared().photoStatus() == AuthorizationStatus::Limited)
        AccessSettings::shared().addToLimitedSelection(created);
    // Done even when apply failed, so the snapshot matches whatever did reach the folder.
    checkForChanges();
    if (error) log::warning("photos: change not applied: " + error->message);
    return error;
}

void PhotoLibrary::performChanges(std::function<void()> changes, ChangeCompletion completion) {
    m_changeQueue->async([this, changes = std::move(changes), completion = std::move(completion)] {
        auto error = runChanges(changes);
        // By now the snapshot is renewed, so a fetch made in the completion sees the change;
        // observers are told separately on the main queue and may hear later.
        if (completion) completion(!error.has_value(), error);
    });
}

bool PhotoLibrary::performChangesAndWait(const std::function<void()>& changes, PhotosError* error) {
    auto e = runChanges(changes);
    // The error is written only on failure; on success the caller's value is left untouched.
    if (e && error) *error = *e;
    return !e;
}

void PhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    if (!observer) return;
    rawIndex(); // the baseline the first change is measured against
    {
        std::lock_guard lock(m_mutex);
        // There is no check for duplicates: an observer registered twice is told twice of each
        // change, and one unregister call removes both entries.
        m_observers.push_back(observer);
    }
    ensurePolling();
}

void PhotoLibrary::unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    std::lock_guard lock(m_mutex);
    // Also drops entries whose observer is already gone, so the timer stops once no live observer
    // is left.
    std::erase_if(m_observers, [&](const auto& w) {
        auto o = w.lock();
        return !o || o == observer;
    });
    if (m_observers.empty() && m_pollTimer) {
        m_pollTimer->invalidate();
        m_pollTimer.reset();
    }
}

void PhotoLibrary::ensurePolling() {
    std::lock_guard lock(m_mutex);
    // Rescheduled on every registration: a test may have reset the run loop meanwhile.
    if (m_pollTimer) m_pollTimer->invalidate();
    m_pollTimer = RunLoop::main().schedule(
        kPollInterval,
        [this] {
            {
                // Observers that went away without unregistering stop the polling too.
                std::lock_guard lock(m_mutex);
                std::erase_if(m_observers, [](const auto& w) { return w.expired(); });
                if (m_observers.empty()) {
                    if (m_pollTimer) m_pollTimer->invalidate();
                    m_pollTimer.reset();
                    return;
                }
            }
            // The scan goes to the change queue so that reading the folder does not hold up the
            // main run loop; it waits there behind change blocks already queued.
            m_changeQueue->async([this] { checkForChanges(); });
        },
        kPollInterval);
}

void PhotoLibrary::scanInBackground() {
    // The returned snapshot is dropped here, but rawIndex has stored it in m_raw, where the next
    // fetch finds it.
    m_changeQueue->async([this] { rawIndex(); });
}

// Unlike rawIndex it scans every time, then swaps the snapshot in and reports the difference. The
// scan mutex is held from reading the old snapshot to storing the new one, so no other scan can
// replace it in between.
void PhotoLibrary::checkForChanges() {
    std::shared_ptr<const LibraryIndex> before, after;
    {
        std::lock_guard scanLock(m_scanMutex);
        fs::path root;
        std::optional<std::uint64_t> generation;
        bool baseline = false, followLinks = false;
        std::uint64_t version = 0;
        {
            std::lock_guard lock(m_mutex);
            version = m_rootVersion;
            root = resolveRootLocked();
            generation = m_rootOverride.empty() ? std::optional(Sandbox::generation()) : std::nullopt;
            followLinks = !m_rootOverride.empty();
            // True only if the old snapshot is of this same root and generation. After setRootPath
            // there is none, so the first check just stores the new library; otherwise a switch of
            // folders would be reported as every photo removed and others inserted.
            baseline = m_raw && root == m_indexRoot && generation == m_indexGeneration;
            before = m_raw;
        }
        after = scan(root, followLinks);
        std::lock_guard lock(m_mutex);
        if (version != m_rootVersion || foundation::Shutdown::requested()) return;
        m_raw = after;
        m_indexRoot = root;
        m_indexGeneration = generation;
        m_visible.reset();
        if (!baseline) return;
    }
    // Called after both locks are released, with the two snapshots kept alive by their shared
    // pointers.
    notify(before, after);
}

void PhotoLibrary::notify(const std::shared_ptr<const LibraryIndex>& beforeRaw,
                          const std::shared_ptr<const LibraryIndex>& afterRaw) {
    // Both snapshots are filtered by the access settings as they are now, so a change of access
    // alone is not reported as photos coming or going.
    auto before = visibleFrom(beforeRaw);
    auto after = visibleFrom(afterRaw);
    std::vector<AssetPtr> oldAssets, newAssets;
    for (const auto& a : before->assets())
        if (before->isVisible(*a)) oldAssets.push_back(a);
    for (const auto& a : after->assets())
        if (after->isVisible(*a)) newAssets.push_back(a);
    auto oldById = byId(oldAssets);
    auto newById = byId(newAssets);
    std::vector<std::string> inserted, removed, changed;
    // With a, b, c before and b, c, d after, where b was edited, d is inserted, b is changed and
    // the loop below finds a removed. The maps are sorted, so each list comes out in identifier
    // order, not library order.
    for (const auto& [id, a] : newById) {
        auto it = oldById.find(id);
        if (it == oldById.end())
            inserted.push_back(id);
        else if (a->differsFrom(*it->second))
            changed.push_back(id);
    }
    for (const auto& [id, a] : oldById)
        if (!newById.count(id)) removed.push_back(id);
    // One set holds albums that are new, altered or gone. An album going from title and a to
    // title, a and d is listed, though only its members changed.
    std::set<std::string> collections;
    auto oldAlbums = albumMembers(*before);
    auto newAlbums = albumMembers(*after);
    for (const auto& [id, members] : newAlbums) {
        auto it = oldAlbums.find(id);
        if (it == oldAlbums.end() || it->second != members) collections.insert(id);
    }
    for (const auto& [id, members] : oldAlbums)
        if (!newAlbums.count(id)) collections.insert(id);
    auto change = std::make_shared<const Change>(before, after, std::move(inserted), std::move(removed),
                                                 std::move(changed), std::move(collections));
    if (change->isEmpty()) return;
    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that observers are called without m_mutex held. They stay weak, so one
        // destroyed before the main queue gets there is skipped, while one merely unregistered in
        // the meantime is still told.
        observers = m_observers;
    }
    if (observers.empty()) return;
    dispatch::main().async([observers, change] {
        for (const auto& w : observers)
            if (auto o = w.lock()) o->photoLibraryDidChange(*change);
    });
}

} // namespace platform::photos
