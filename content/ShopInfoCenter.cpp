#include "content/ShopInfoCenter.h"

#include "content/ContentPackInstalled.h"
#include "content/SPShopItem.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipExtractor.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Database.h"
#include "routing/VRNAccessChecker.h"
#include "vrnkit/RequestQueueConfiguration.h"

#include <algorithm>

namespace tintora {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::services::BuildSettings;
using platform::services::DataSnapshot;
namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<ShopInfoCenter>& shopCenterHolder() {
    // Lives for the whole process (callbacks of its queue may still arrive at exit).
    static auto* holder = new std::shared_ptr<ShopInfoCenter>();
    return *holder;
}

std::string shopHostOf(const std::string& url) {
    auto parsed = platform::foundation::URL::parse(url);
    return parsed ? parsed->host() : std::string();
}

// Whether the path of `url` holds a "." or ".." segment, written plainly or percent-encoded:
// the transfer collapses them, so such an address reaches another path of its host.
bool shopHasDotSegment(const platform::foundation::URL& url) {
    const std::string& path = url.percentEncodedPath();
    for (std::size_t start = 0; start <= path.size();) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string_view raw(path.data() + start, slash - start);
        const std::string segment = platform::foundation::URL::percentDecode(raw).value_or(std::string(raw));
        if (segment == "." || segment == "..") return true;
        start = slash + 1;
    }
    return false;
}

std::string shopWithoutTrailingSlash(std::string text) {
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

constexpr std::uint64_t kShopReserveBytes = 200ull << 20;
constexpr std::uint64_t kShopDefaultPackMaxBytes = 512ull << 20;

} // namespace

ShopInfoCenter& ShopInfoCenter::shared() {
    static std::once_flag once;
    std::call_once(once, [] { shopCenterHolder() = std::shared_ptr<ShopInfoCenter>(new ShopInfoCenter()); });
    return *shopCenterHolder();
}

ShopInfoCenter::ShopInfoCenter() {
    reset();
}

void ShopInfoCenter::reset() {
    std::shared_ptr<vrnkit::DownloadQueue> oldQueue;
    {
        std::lock_guard lock(m_mutex);
        auto& settings = BuildSettings::shared();
        const std::string host =
            shopWithoutTrailingSlash(settings.string(BuildSettings::kContentHostBaseURL));
        std::string storage = settings.string(BuildSettings::kObjectStorageBaseURL);
        if (!storage.empty() && storage.back() != '/') storage += "/";
        m_baseUrls = Dictionary{{"fonts", host + "/contents/newTintora/Fonts/"},
                                {"filters", host + "/contents/newTintora/filters/"},
                                {"creativelayout", host + "/contents/newTintora/creativelayout/"},
                                {"artworks", host + "/contents/newTintora/artworks/"},
                                {"mainBase", storage}};
        m_shopInfo.reset();
        m_readSnapshot.reset();
        m_readCatalogue.reset();
        m_urlRef.reset();
        m_shopRef.reset();
        m_baseUrlWaiters.clear();
        oldQueue = std::move(m_queue);
        m_savePathMapLoaded = false;
        m_savePathMap.clear();
        m_progressMap.clear();
        m_notificationUserInfoMap.clear();
        m_refusedDeliveries.clear();
    }
    oldQueue.reset(); // stops its transfers (they stay recorded) outside the lock
    platform::net::WebImageManager::shared().setTrustedCertificateAuthorityFile(
        BuildSettings::shared().string(BuildSettings::kContentServerCAFile));
}

// ---- base URLs and the catalogue

std::string ShopInfoCenter::baseURLForKey(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_baseUrls.find(key);
    return it == m_baseUrls.end() ? std::string() : it->second.toString();
}

Dictionary ShopInfoCenter::defaultBaseUrls() const {
    std::lock_guard lock(m_mutex);
    return m_baseUrls;
}

std::uint64_t ShopInfoCenter::packMaxBytes() {
    std::int64_t cap = BuildSettings::shared().integer(BuildSettings::kContentPackMaxBytes);
    return cap > 0 ? static_cast<std::uint64_t>(cap) : kShopDefaultPackMaxBytes;
}

std::vector<std::string> ShopInfoCenter::allowedHosts() const {
    auto& settings = BuildSettings::shared();
    if (settings.contains(BuildSettings::kContentHostAllowList))
        return settings.strings(BuildSettings::kContentHostAllowList);
    std::vector<std::string> hosts;
    for (const char* key : {BuildSettings::kContentHostBaseURL, BuildSettings::kObjectStorageBaseURL}) {
        auto host = shopHostOf(settings.string(key));
        if (!host.empty()) hosts.push_back(host);
    }
    return hosts;
}

bool ShopInfoCenter::isAllowedContentURL(const std::string& url) const {
    auto parsed = platform::foundation::URL::parse(url);
    if (!parsed || parsed->scheme() != "https" || parsed->host().empty()) return false;
    auto hosts = allowedHosts();
    return std::find(hosts.begin(), hosts.end(), parsed->host()) != hosts.end();
}

void ShopInfoCenter::readBaseURLs(std::function<void(bool)> done) {
    {
        std::lock_guard lock(m_mutex);
        m_baseUrlWaiters.push_back(std::move(done));
        // A read in flight answers every caller that asked meanwhile.
        if (m_urlRef) return;
        m_urlRef = platform::services::Database::database()->referenceWithPath("BaseURL");
    }
    auto ref = *m_urlRef;
    ref.getData([this](std::optional<platform::services::ServiceError> error, const DataSnapshot& snapshot) {
        bool ok = !error && snapshot.exists();
        std::vector<std::function<void(bool)>> waiters;
        {
            std::lock_guard lock(m_mutex);
            if (const auto* dict = snapshot.value().asDictionary()) {
                for (const auto& [key, value] : *dict) {
                    // A base URL counts only when it is https on an allowed host.
                    if (value.isString() && isAllowedContentURL(value.toString()))
                        m_baseUrls[key] = value;
                    else
                        log::warning("Shop: the base URL for " + log::quoted(key) +
                                     " is not an allowed https URL; ignored");
                }
            }
            m_urlRef.reset();
            waiters.swap(m_baseUrlWaiters);
        }
        for (auto& waiter : waiters)
            if (waiter) waiter(ok);
    });
}

void ShopInfoCenter::preload(PreloadCompletion completion) {
    readBaseURLs([this, completion](bool) {
        // The launch reads the catalogue's sections only: its item lists are walked when the
        // shop first asks for them (walking them meanwhile holds up the launch).
        readCatalogue(false, [this, completion](std::shared_ptr<SPShopInfo> info, const std::string& error) {
            const bool found = info != nullptr;
            queue()->deleteCache([completion, found, error] {
                log::info("Queue Cache Clean.");
                if (completion) completion(found, error);
            });
        });
    });
}

void ShopInfoCenter::read(bool reRead, ReadCompletion completion) {
    if (reRead) {
        read(std::move(completion));
        return;
    }
    auto info = shopInfo();
    if (info && !info->listsPrepared()) {
        // The lists of the launch's read are walked on workers, never by the screen asking.
        prepareListsThen(info, [info, completion] {
            if (completion) completion(info, "");
        });
        return;
    }
    if (completion) completion(info, "");
}

void ShopInfoCenter::prepareListsThen(const std::shared_ptr<SPShopInfo>& info, std::function<void()> done) {
    // The lists themselves, taken here: a screen may give a section another list meanwhile.
    std::vector<SPShopItemListPtr> lists;
    for (const auto& section : info->sections)
        if (section->items && !section->items->prepared()) lists.push_back(section->items);
    if (lists.empty()) {
        dispatch::main().async(std::move(done));
        return;
    }
    // One list after the other: a walk holds its node's children while it runs, and walks
    // side by side would hold them all at once (and were measured no quicker).
    dispatch::global(dispatch::Priority::High).async([lists = std::move(lists), done = std::move(done)] {
        for (const auto& list : lists)
            list->prepare();
        dispatch::main().async(done);
    });
}

void ShopInfoCenter::read(ReadCompletion completion) {
    readCatalogue(true, std::move(completion));
}

void ShopInfoCenter::readCatalogue(bool prepareLists, ReadCompletion completion) {
    bool busy;
    {
        std::lock_guard lock(m_mutex);
        busy = m_shopRef.has_value();
        if (!busy) m_shopRef = platform::services::Database::database()->referenceWithPath("Shop");
    }
    if (busy) {
        if (completion) completion(nullptr, kErrorInfoNotFound);
        return;
    }
    auto ref = *m_shopRef;
    ref.getData([this, completion, prepareLists](std::optional<platform::services::ServiceError> error,
                                                 const DataSnapshot& snapshot) {
        auto finish = [this, completion](std::shared_ptr<SPShopInfo> info) {
            {
                std::lock_guard lock(m_mutex);
                m_shopRef.reset();
                if (info) m_shopInfo = info;
            }
            if (completion) completion(info, info ? "" : kErrorInfoNotFound);
        };
        if (error || !snapshot.exists() || !SPShopItemList::isDictionary(snapshot)) {
            log::warning(std::string("Shop: no catalogue: ") + (error ? error->message
                                                                : snapshot.exists()
                                                                    ? "the node \"Shop\" is not a dictionary"
                                                                    : "there is no node \"Shop\""));
            finish(nullptr);
            return;
        }
        // The sections are read on a worker and handed back to the main thread. They keep
        // their records where the snapshot reads them (a large catalogue's hundreds of
        // thousands of records are neither copied nor built): only the records' positions
        // are walked here, and an item's model is built when a screen asks for it.
        dispatch::global(dispatch::Priority::High).async([this, snapshot, finish, prepareLists] {
            auto info = catalogueOf(snapshot);
            // A screen asks the lists their sizes on the main thread: they are walked first.
            if (info && prepareLists) {
                prepareListsThen(info, [info, finish] { finish(info); });
                return;
            }
            dispatch::main().async([info = std::move(info), finish] { finish(info); });
        });
    });
}

std::shared_ptr<SPShopInfo> ShopInfoCenter::catalogueOf(const DataSnapshot& snapshot) {
    std::optional<DataSnapshot> lastSnapshot;
    std::shared_ptr<const SPShopInfo> lastRead;
    {
        std::lock_guard lock(m_mutex);
        lastSnapshot = m_readSnapshot;
        lastRead = m_readCatalogue;
    }
    // Reading the same node again (the shop re-reads what the launch read) walks nothing: the
    // sections are copied from the last read, untouched by the screens that changed theirs.
    if (lastRead && lastSnapshot && lastSnapshot->sameData(snapshot)) return lastRead->copy();
    auto info = SPShopInfo::initWithSnapshot(snapshot);
    if (!info) return nullptr;
    std::lock_guard lock(m_mutex);
    m_readSnapshot = snapshot;
    m_readCatalogue = info->copy();
    return info;
}

bool ShopInfoCenter::isReadingCatalogue() const {
    std::lock_guard lock(m_mutex);
    return m_shopRef.has_value();
}

std::shared_ptr<SPShopInfo> ShopInfoCenter::shopInfo() const {
    std::lock_guard lock(m_mutex);
    return m_shopInfo;
}

// ---- downloads

bool ShopInfoCenter::spaceAvailable() {
    // The projects' rule: more than 200 whole MiB free on the Documents volume.
    return (platform::foundation::Sandbox::freeBytes() >> 20) > 200;
}

std::shared_ptr<vrnkit::DownloadQueue> ShopInfoCenter::queue() {
    std::lock_guard lock(m_mutex);
    if (!m_queue) {
        auto config =
            vrnkit::RequestQueueConfiguration::initWithIdentifier(kQueueIdentifier, {{"maxTryCount", 0LL}});
        config->trustedCertificateAuthorityFile =
            BuildSettings::shared().string(BuildSettings::kContentServerCAFile);
        // A pack's archive is held to the pack cap as it arrives, and its redirects to the
        // allow-list its URL was checked against.
        config->maxDownloadBytes = packMaxBytes();
        config->allowedHosts = allowedHosts();
        m_queue = vrnkit::DownloadQueue::initWithConfiguration(config);
        m_queue->setDelegate(std::static_pointer_cast<vrnkit::RequestQueueDelegate>(shopCenterHolder()));
        m_queue->activateInternetReachability();
        loadSavePathMapLocked();
        // Re-attaching delivers the downloads left unfinished by the last run.
        m_queue->attach();
    }
    return m_queue;
}

void ShopInfoCenter::loadSavePathMapLocked() {
    if (m_savePathMapLoaded) return;
    m_savePathMapLoaded = true;
    auto stored = platform::foundation::UserDefaults::standard().objectForKey(kSavePathMapKey);
    if (const auto* dict = stored.asDictionary()) m_savePathMap = *dict;
}

void ShopInfoCenter::storeSavePathMapLocked() {
    auto& defaults = platform::foundation::UserDefaults::standard();
    defaults.setObject(kSavePathMapKey, m_savePathMap);
    defaults.synchronize();
}

Dictionary ShopInfoCenter::savePathMap() const {
    std::lock_guard lock(m_mutex);
    const_cast<ShopInfoCenter*>(this)->loadSavePathMapLocked();
    return m_savePathMap;
}

std::shared_ptr<SPShopProgress> ShopInfoCenter::downloadContentFrom(const std::string& url,
                                                                    const std::string& saveAt,
                                                                    vrnkit::VRObjectPtr userInfo) {
    if (!isAllowedContentURL(url)) {
        log::error("Shop: content is downloaded only from allowed https hosts; not queued");
        return nullptr;
    }
    if (SPShopItem::savedFolderForContentURL(url).empty()) {
        log::error("Shop: the pack's name cannot be used as a folder; not queued");
        return nullptr;
    }
    if (auto parsed = platform::foundation::URL::parse(url); !parsed || shopHasDotSegment(*parsed)) {
        log::error("Shop: the pack's address holds a \".\" or \"..\" segment; not queued");
        return nullptr;
    }
    if (!spaceAvailable()) {
        VRNAccessChecker::showNotEnoughStorageSettingAlert(kStorageAlertTitle, kStorageAlertMessage, nullptr);
        return nullptr;
    }
    auto q = queue();
    auto listener = std::make_shared<SPShopProgress>();
    {
        std::lock_guard lock(m_mutex);
        m_savePathMap[url] = saveAt;
        m_progressMap[url] = listener;
        if (userInfo)
            m_notificationUserInfoMap[url] = userInfo;
        else
            m_notificationUserInfoMap.erase(url);
        storeSavePathMapLocked();
    }
    auto request = vrnkit::HttpWebRequest::initWithBaseUrl(url);
    // The userInfo travels with the request, so it survives a relaunch.
    request->setPayLoad(userInfo ? userInfo : vrnkit::VRObject::create());
    q->enqueueRequest(request, listener);
    return listener;
}

std::shared_ptr<SPShopProgress> ShopInfoCenter::progressListenerFor(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    auto it = m_progressMap.find(url);
    return it == m_progressMap.end() ? nullptr : it->second;
}

void ShopInfoCenter::handleEventsForBackgroundURLSession(const std::string& identifier,
                                                         std::function<void()> completionHandler) {
    queue()->addCompletionHandler(identifier, std::move(completionHandler));
}

void ShopInfoCenter::forget(const std::string& url) {
    std::lock_guard lock(m_mutex);
    loadSavePathMapLocked();
    m_savePathMap.erase(url);
    m_progressMap.erase(url);
    m_notificationUserInfoMap.erase(url);
    storeSavePathMapLocked();
}

void ShopInfoCenter::fail(const std::string& url, const fs::path& archive, const std::string& reason) {
    // Only the scheme, host and path reach the log: a query may carry a token.
    log::error("Content Download Failed For Path : " + platform::foundation::URL::redactedForLog(url));
    log::error("Reason " + reason);
    std::error_code ec;
    if (!archive.empty()) fs::remove(archive, ec);
    // The listener hears it before the item is forgotten, so whoever sees the item
    // askable again also sees the failure.
    auto listener = progressListenerFor(url);
    if (listener) listener->progressFailed(reason);
    forget(url);
}

std::shared_ptr<vrnkit::ProgressListener>
ShopInfoCenter::progressListener(const vrnkit::HttpWebRequestPtr& request) {
    std::lock_guard lock(m_mutex);
    auto& listener = m_progressMap[request->baseUrl()];
    if (!listener) listener = std::make_shared<SPShopProgress>();
    return listener;
}

void ShopInfoCenter::requestDidSucceed(const vrnkit::HttpWebRequestPtr& request, const std::string&) {
    {
        // Its refusal, and why, is what was logged for it.
        std::lock_guard lock(m_mutex);
        if (m_refusedDeliveries.erase(request->baseUrl())) return;
    }
    log::info("Content Download Success For Path : " +
              platform::foundation::URL::redactedForLog(request->baseUrl()));
}

void ShopInfoCenter::requestDidFailed(const vrnkit::HttpWebRequestPtr& request, const std::string& error) {
    fail(request->baseUrl(), {}, error);
}

void ShopInfoCenter::downloadSucceed(const vrnkit::HttpWebRequestPtr& request, const fs::path& saveUrl) {
    const std::string url = request->baseUrl();
    auto refuse = [&](const std::string& reason) {
        {
            std::lock_guard lock(m_mutex);
            m_refusedDeliveries.insert(url);
        }
        fail(url, saveUrl, reason);
    };
    if (!spaceAvailable()) return refuse("Not enough storage to unpack the pack");
    std::string folder;
    {
        std::lock_guard lock(m_mutex);
        loadSavePathMapLocked();
        auto it = m_savePathMap.find(url);
        if (it != m_savePathMap.end()) folder = it->second.toString();
    }
    if (folder.empty()) return refuse("no folder was recorded for the pack");
    const std::string expected = SPShopItem::savedFolderForContentURL(url);
    if (expected.empty()) return refuse("the pack's name cannot be used as a folder");

    platform::foundation::ZipExtractor::Options options;
    options.maxTotalBytes = packMaxBytes();
    options.reserveBytes = kShopReserveBytes;
    options.requireSingleTopLevelFolder = true;
    options.expectedTopLevelFolder = expected;
    auto result = platform::foundation::ZipExtractor::unzipFileAtPath(saveUrl, folder, options);
    if (!result.ok) return refuse(result.message());

    Dictionary userInfo = request->payLoad()->serializeIntoInfo();
    {
        std::lock_guard lock(m_mutex);
        auto it = m_notificationUserInfoMap.find(url);
        if (it != m_notificationUserInfoMap.end() && it->second) userInfo = it->second->serializeIntoInfo();
    }
    forget(url);
    std::error_code ec;
    fs::remove(saveUrl, ec);
    // Observers update screens and the preference record: they hear it on the main thread.
    dispatch::main().async(
        [userInfo] { ContentPackInstalled::post(ContentPackInstalled::fromUserInfo(userInfo)); });
}

void ShopInfoCenter::printLog(const std::string& folderPath) const {
    const fs::path folder = platform::foundation::Sandbox::documents() / fs::path(folderPath).filename();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        log::debug(log::quoted(entry.path().filename().string()));
        if (entry.is_directory(ec))
            for (const auto& inner : fs::directory_iterator(entry.path(), ec))
                log::debug("  " + log::quoted(inner.path().filename().string()));
    }
}

} // namespace tintora
