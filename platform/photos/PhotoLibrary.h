#pragma once
// The photo library: a folder tree (see LibraryScanner for its layout). By default it is
// the sandbox's "PhotoLibrary" folder, seeded on first use with the sample photos shipped
// in resources/SamplePhotos (a link standing at that name is set aside, never read through,
// and links inside it are skipped); a host may point it at another folder
// (`--photo-library DIR`), which is read through its links.
//
// Apps see the library only with access: the authorisation status is kept by
// AccessSettings, a first request answers with the host's prompt answer and the answer
// sticks; with limited access only the chosen assets (and the ones the app saved) are
// visible. The system photo picker sees everything (`unrestricted` fetches).
//
// Change observers are told on the main queue about inserted, removed and changed assets.
// While any observer is registered the folder is polled every second on the main run
// loop's clock; `checkForChanges()` rescans at once (tests call it directly).

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/LibraryScanner.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/photos/PhotosTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::photos {

class PhotoLibrary {
public:
    static constexpr const char* kDefaultFolderName = "PhotoLibrary";
    static constexpr const char* kSampleFolderName = "SamplePhotos";
    static constexpr double kPollInterval = 1.0;

    static PhotoLibrary& shared();

    // The library folder; an empty path returns to the sandbox's default (seeded) folder.
    void setRootPath(const std::filesystem::path& root);
    std::filesystem::path rootPath();
    // The same folder without seeding the default one (it may not exist yet).
    std::filesystem::path plannedRootPath();

    // Authorisation (the status without a level reports limited access as authorised).
    static AuthorizationStatus authorizationStatus();
    static AuthorizationStatus authorizationStatusForAccessLevel(AccessLevel level);
    // Answers on a background queue, as the platform does; asks the "user" only once.
    static void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    static void requestAuthorizationForAccessLevel(AccessLevel level,
                                                   std::function<void(AuthorizationStatus)> handler);
    // Host and test settings.
    void setPromptAnswer(AuthorizationStatus answer);
    void setAuthorizationStatus(AuthorizationStatus status);
    void setLimitedSelection(const std::vector<std::string>& localIdentifiers);

    // Fetches, as the app sees the library (empty without access).
    FetchResult<Asset> fetchAssets(const FetchOptions& options = {});
    FetchResult<Asset> fetchAssetsWithMediaType(MediaType type, const FetchOptions& options = {});
    FetchResult<Asset> fetchAssetsInAssetCollection(const AssetCollectionPtr& collection,
                                                    const FetchOptions& options = {});
    FetchResult<Asset> fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& ids,
                                                       const FetchOptions& options = {});
    FetchResult<AssetCollection> fetchAssetCollections(AssetCollectionType type,
                                                       AssetCollectionSubtype subtype,
                                                       const FetchOptions& options = {});
    FetchResult<AssetCollection>
    fetchAssetCollectionsWithLocalIdentifiers(const std::vector<std::string>& ids,
                                              const FetchOptions& options = {});
    // The same fetches for the system picker, which needs no permission.
    FetchResult<Asset> fetchAssetsUnrestricted(const FetchOptions& options);
    FetchResult<Asset> fetchAssetsInAssetCollectionUnrestricted(const AssetCollectionPtr& collection,
                                                                const FetchOptions& options);
    FetchResult<AssetCollection> fetchAssetCollectionsUnrestricted(AssetCollectionType type,
                                                                   AssetCollectionSubtype subtype);
    // What the current snapshot's scan could not read (photos missing from every fetch).
    LibraryIndex::ScanGaps scanGaps();
    // The current snapshot of an asset by identifier, regardless of access; nullptr when gone.
    AssetPtr assetWithLocalIdentifier(const std::string& id);

    // Changes. The block runs on the library's change queue and records requests
    // (AssetChangeRequest, AssetCollectionChangeRequest); they are applied to the folder,
    // observers are told, then `completion(success, error)` runs on that background queue.
    using ChangeCompletion = std::function<void(bool success, std::optional<PhotosError> error)>;
    void performChanges(std::function<void()> changes, ChangeCompletion completion);
    // The same on the calling thread; returns success.
    bool performChangesAndWait(const std::function<void()>& changes, PhotosError* error = nullptr);

    // Observers are held weakly.
    void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
    void unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
    // Rescans the folder; observers hear of any difference (on the main queue).
    void checkForChanges();
    // Reads the folder on the library's own queue, so that the first fetch (the picker's
    // first page) finds it read instead of reading it on the caller's thread; a fetch made
    // meanwhile waits for that reading rather than starting another.
    void scanInBackground();

    // A downloaded cloud item was stored; rescan and notify.
    void assetFileDidChange() { checkForChanges(); }

    // Runs at the start of every scan, on the scanning thread, with no lock of the library's
    // held but the one that keeps scans one at a time (tests hold a scan there).
    void setScanHookForTesting(std::function<void()> hook);
    // The folder entries a scan reads at most (LibraryScanner::kMaxEntries unless set); the
    // next fetch reads the library anew.
    void setScanBoundForTesting(std::size_t maxEntries);

private:
    PhotoLibrary();
    std::shared_ptr<const LibraryIndex> rawIndex();
    std::shared_ptr<const LibraryIndex> visibleIndex();
    std::shared_ptr<const LibraryIndex> visibleFrom(const std::shared_ptr<const LibraryIndex>& raw);
    std::filesystem::path resolveRootLocked();
    std::shared_ptr<LibraryIndex> scan(const std::filesystem::path& root, bool followLinks);
    void seedIfNeeded(const std::filesystem::path& root);
    std::optional<PhotosError> runChanges(const std::function<void()>& changes);
    void notify(const std::shared_ptr<const LibraryIndex>& before,
                const std::shared_ptr<const LibraryIndex>& after);
    void ensurePolling();

    // Guards the root, the snapshots and the observers; never held while the folder is read,
    // so the root is known at once while a scan runs.
    std::recursive_mutex m_mutex;
    // One scan at a time (taken before m_mutex, never while holding it).
    std::mutex m_scanMutex;
    std::function<void()> m_scanHook;
    std::mutex m_changesMutex; // one change block at a time
    std::filesystem::path m_rootOverride;
    std::uint64_t m_rootVersion = 0; // counts setRootPath, so a scan of a root left is not kept
    std::filesystem::path m_indexRoot;
    std::optional<std::uint64_t> m_indexGeneration;
    LibraryScanner m_scanner;
    std::shared_ptr<const LibraryIndex> m_raw;
    std::shared_ptr<const LibraryIndex> m_visible;
    std::uint64_t m_visibleAccessVersion = 0;
    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> m_observers;
    std::shared_ptr<foundation::Timer> m_pollTimer;
    std::shared_ptr<foundation::dispatch::Queue> m_changeQueue;
};

} // namespace platform::photos
