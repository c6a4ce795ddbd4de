#pragma once
// The one content centre of the app: the table of content base URLs, the content
// catalogue read at start-up ("BaseURL", then "Shop"), and the download queue that
// fetches a pack's zip archive, unpacks it into the folder of its kind and announces it
// with "vrnContentDownloadCompletionNotification".
//
// Content comes only from https hosts on the allow-list (the setting
// ContentHostAllowList, by default the hosts of the two content base URLs): a "BaseURL"
// value or a content URL elsewhere is refused. A pack is unpacked only when every entry
// of its archive passed the extractor's checks; a refused or failed download posts
// nothing, deletes the archive, forgets the item (so it can be asked for again) and tells
// its listener. The pending downloads (content URL -> folder) are kept under
// "SavePathMapKey" and written at every change; each download's userInfo travels with
// its request, so a pack finished after a relaunch is announced with it.

#include "content/SPShopInfo.h"
#include "content/SPShopProgress.h"
#include "platform/services/DataSnapshot.h"
#include "platform/services/DatabaseReference.h"
#include "vrnkit/DownloadQueue.h"
#include "vrnkit/RequestQueueDelegate.h"
#include "vrnkit/VRObject.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tintora {

class ShopInfoCenter : public vrnkit::RequestQueueDelegate {
public:
    static constexpr const char* kErrorInfoNotFound = "Info Not Found!";
    static constexpr const char* kQueueIdentifier = "NewTintora-Content-Queue";
    static constexpr const char* kSavePathMapKey = "SavePathMapKey";
    static constexpr const char* kStorageAlertTitle = "Not enough storage";
    static constexpr const char* kStorageAlertMessage = "You can manage your storage in settings.";

    using PreloadCompletion = std::function<void(bool success, const std::string& error)>;
    using ReadCompletion = std::function<void(std::shared_ptr<SPShopInfo> info, const std::string& error)>;

    static ShopInfoCenter& shared();

    // ---- base URLs and the catalogue
    // The base URL for `key`; empty when the table has none.
    std::string baseURLForKey(const std::string& key) const;
    vrnkit::Dictionary defaultBaseUrls() const;
    // Whether `url` is https on an allowed host.
    bool isAllowedContentURL(const std::string& url) const;
    std::vector<std::string> allowedHosts() const;
    // The largest pack: its archive as downloaded, and its contents unpacked
    // (ContentPackMaxBytes).
    static std::uint64_t packMaxBytes();

    // Base URLs, then the catalogue, then the queue's cache; `completion` once, on the
    // main thread.
    void preload(PreloadCompletion completion);
    // true: reads "Shop" again; false: answers with the kept catalogue, at once when its
    // lists were walked (else once a worker walked them).
    void read(bool reRead, ReadCompletion completion);
    void read(ReadCompletion completion);
    std::shared_ptr<SPShopInfo> shopInfo() const;
    // Whether a read of "Shop" is in flight (a read asked meanwhile answers "Info Not Found!"
    // at once, and the one in flight answers later).
    bool isReadingCatalogue() const;
    std::size_t numberOfSection() const { return 0; }

    // ---- downloads
    // Queues the archive at `url` for unpacking into `saveAt`; the listener, or nullptr
    // when nothing was queued (not enough storage: the alert is shown; a URL off the
    // allow-list: logged).
    std::shared_ptr<SPShopProgress> downloadContentFrom(const std::string& url, const std::string& saveAt,
                                                        vrnkit::VRObjectPtr userInfo = nullptr);
    std::shared_ptr<SPShopProgress> progressListenerFor(const std::string& url) const;
    vrnkit::Dictionary savePathMap() const;
    void handleEventsForBackgroundURLSession(const std::string& identifier,
                                             std::function<void()> completionHandler);
    // The queue, made (and re-attached) on first use.
    std::shared_ptr<vrnkit::DownloadQueue> queue();
    void printLog(const std::string& folderPath) const;

    // ---- RequestQueueDelegate (called on the queue's serial queue)
    void requestDidSucceed(const vrnkit::HttpWebRequestPtr& request, const std::string& incomming) override;
    void requestDidFailed(const vrnkit::HttpWebRequestPtr& request, const std::string& error) override;
    void downloadSucceed(const vrnkit::HttpWebRequestPtr& request,
                         const std::filesystem::path& saveUrl) override;
    std::shared_ptr<vrnkit::ProgressListener>
    progressListener(const vrnkit::HttpWebRequestPtr& request) override;

    // Back to a fresh centre: defaults, no catalogue, no queue (tests; not while a
    // download callback runs).
    void reset();

private:
    ShopInfoCenter();
    void readBaseURLs(std::function<void(bool)> done);
    // Reads "Shop"; with `prepareLists`, its item lists are walked before the answer.
    void readCatalogue(bool prepareLists, ReadCompletion completion);
    // Walks the item lists of `info` not walked yet on a worker, then runs `done` on the main
    // thread.
    void prepareListsThen(const std::shared_ptr<SPShopInfo>& info, std::function<void()> done);
    // The catalogue of the node "Shop" as read (on a worker).
    std::shared_ptr<SPShopInfo> catalogueOf(const platform::services::DataSnapshot& snapshot);
    void loadSavePathMapLocked();
    void storeSavePathMapLocked();
    void forget(const std::string& url);
    void fail(const std::string& url, const std::filesystem::path& archive, const std::string& reason);
    static bool spaceAvailable();

    mutable std::mutex m_mutex;
    vrnkit::Dictionary m_baseUrls;
    std::shared_ptr<SPShopInfo> m_shopInfo;
    // The last node read and its catalogue as read (never handed out, so never changed).
    std::optional<platform::services::DataSnapshot> m_readSnapshot;
    std::shared_ptr<const SPShopInfo> m_readCatalogue;
    std::optional<platform::services::DatabaseReference> m_urlRef, m_shopRef;
    std::vector<std::function<void(bool)>> m_baseUrlWaiters;
    std::shared_ptr<vrnkit::DownloadQueue> m_queue;
    bool m_savePathMapLoaded = false;
    vrnkit::Dictionary m_savePathMap;
    std::map<std::string, std::shared_ptr<SPShopProgress>> m_progressMap;
    std::map<std::string, vrnkit::VRObjectPtr> m_notificationUserInfoMap;
    // Downloads whose archive was refused after it arrived: the queue still reports the
    // transfer as done, which for these is not the success of the download.
    std::set<std::string> m_refusedDeliveries;
};

} // namespace tintora
