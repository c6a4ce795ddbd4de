/*
 * Moves configuration values through stages guarded by one mutex: a fetch fills m_fetched,
 * activate moves that into m_active and onto disk, and reads look in m_active before m_defaults.
 * Fetched values stay invisible to readers until activate runs. The answer and the timeout of a
 * fetch share one PendingFetch, and whichever reaches finishFetch first settles it. Methods ending
 * in Locked expect the caller to hold m_mutex; it is not recursive, so completions run after it is
 * released. Stored values are read lazily, on the first activation, value read or key listing.
 */
#include "platform/services/RemoteConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <set>

namespace platform::services {

using namespace platform::foundation;

// One is made per fetch call, so overlapping fetches settle independently, each with its own
// completion and timeout.
struct RemoteConfig::PendingFetch {
    FetchCompletion completion;
    // The timeout's callback owns the fetch until it fires or is stopped; the fetch only
    // points back at it, so a run loop that drops its work frees both.
    std::weak_ptr<Timer> timeout;
    bool finished = false; // main thread only
};

RemoteConfig::RemoteConfig(std::filesystem::path persistencePath, bool followSandbox)
    : m_persistencePath(std::move(persistencePath)), m_followSandbox(followSandbox) {}

RemoteConfig& RemoteConfig::remoteConfig() {
    // Held in a shared_ptr because weak_from_this, used by fetches, yields an empty pointer for an
    // object no shared_ptr owns. The private constructor rules out make_shared.
    static std::shared_ptr<RemoteConfig> shared(new RemoteConfig({}, true));
    return *shared;
}

std::shared_ptr<RemoteConfig> RemoteConfig::create(std::filesystem::path persistencePath) {
    return std::shared_ptr<RemoteConfig>(new RemoteConfig(std::move(persistencePath), false));
}

// Worked out anew on each call when following the sandbox, so a changed root takes effect at once.
// An empty result means memory only.
std::filesystem::path RemoteConfig::persistencePathLocked() const {
    if (m_followSandbox) return Sandbox::applicationSupport() / "RemoteConfig" / "activated.json";
    return m_persistencePath;
}

// Activated values from an earlier run; read once, and again after the sandbox changes.
void RemoteConfig::loadActivatedLocked() const {
    if (m_followSandbox) {
        // A new sandbox generation means a different root, so the values of the old one are
        // dropped before the new file is read.
        if (m_loaded && m_loadedGeneration == Sandbox::generation()) return;
        m_loadedGeneration = Sandbox::generation();
        m_active.clear();
    } else if (m_loaded) {
        return;
    }
    // Set before the file is tried, so a missing or unreadable file is not tried again on every
    // read.
    m_loaded = true;
    auto path = persistencePathLocked();
    if (path.empty() || !std::filesystem::exists(path)) return;
    std::string error;
    auto bytes = Sandbox::readFile(path, &error);
    auto value = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    if (!value || !value->isDictionary()) {
        log::warning("RemoteConfig: stored values cannot be read; starting from the defaults");
        return;
    }
    m_active = *value->asDictionary();
}

RemoteConfigSettings RemoteConfig::configSettings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void RemoteConfig::setConfigSettings(const RemoteConfigSettings& settings) {
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

bool RemoteConfig::setDefaultsFromPlistFileName(const std::string& name) {
    auto path = Bundle::main().pathForResource(name, "plist");
    if (path.empty()) {
        log::error("RemoteConfig: defaults file " + name + ".plist is missing");
        return false;
    }
    std::string error;
    auto plist = PropertyList::readFile(path, &error);
    if (!plist || !plist->isDictionary()) {
        log::error("RemoteConfig: defaults file " + name +
                   ".plist cannot be read: " + (plist ? std::string("not a dictionary") : error));
        return false;
    }
    // Called without the mutex held, since setDefaults takes it itself.
    setDefaults(*plist->asDictionary());
    return true;
}

void RemoteConfig::setDefaults(const Dictionary& defaults) {
    std::lock_guard lock(m_mutex);
    // Replaces the whole set; keys absent from the new defaults are gone, not merged.
    m_defaults = defaults;
}

Dictionary RemoteConfig::defaults() const {
    std::lock_guard lock(m_mutex);
    return m_defaults;
}

void RemoteConfig::setFetchURL(std::optional<std::string> url) {
    std::lock_guard lock(m_mutex);
    m_url = std::move(url);
}

// An empty fetcher hands the choice back to the URL, if one is set.
void RemoteConfig::setFetcher(RemoteConfigFetcher fetcher) {
    std::lock_guard lock(m_mutex);
    m_fetcher = std::move(fetcher);
}

// Used only for fetches from the URL; an empty function selects the shared HTTP client.
void RemoteConfig::setHttpGet(net::HttpGetFunction get) {
    std::lock_guard lock(m_mutex);
    m_httpGet = std::move(get);
}

RemoteConfigFetcher RemoteConfig::neverAnswering() {
    // Drops the callback, so the fetch ends through its timeout.
    return [](std::function<void(RemoteConfigFetchResult)>) {};
}

RemoteConfigFetcher RemoteConfig::failing(std::string message) {
    return [message](std::function<void(RemoteConfigFetchResult)> done) {
        dispatch::main().async([message, done] { done({false, {}, message}); });
    };
}

// A delay longer than fetchTimeout tests a late answer: with the default 60 seconds, an answer due
// at 61 finds the fetch already failed and is ignored.
RemoteConfigFetcher RemoteConfig::answering(Dictionary values, double delaySeconds) {
    return [values, delaySeconds](std::function<void(RemoteConfigFetchResult)> done) {
        dispatch::main().after(delaySeconds, [values, done] { done({true, values, {}}); });
    };
}

void RemoteConfig::fetch(FetchCompletion completion) {
    // configSettings releases the mutex before fetchWithExpiration takes it again.
    double interval = configSettings().minimumFetchInterval;
    fetchWithExpiration(interval, std::move(completion));
}

void RemoteConfig::fetchWithExpiration(double expiration, FetchCompletion completion) {
    auto pending = std::make_shared<PendingFetch>();
    pending->completion = std::move(completion);
    double now = RunLoop::main().now();

    RemoteConfigFetcher fetcher;
    double timeout = 0;
    {
        std::lock_guard lock(m_mutex);
        // With an expiration of 43200 and a success at 100, a call at 43299 is reused and one at
        // 43300 asks again. An expiration of 0 asks every time while the clock does not run
        // backwards. Failures do not move the success time, so they do not hold back the next
        // fetch.
        if (m_lastSuccessTime && now - *m_lastSuccessTime < expiration) {
            m_status = RemoteConfigFetchStatus::Success;
            // Queued rather than called here, because the mutex is still held and the completion
            // may call back into the client.
            dispatch::main().async([pending] {
                if (pending->completion) pending->completion(RemoteConfigFetchStatus::Success, std::nullopt);
            });
            return;
        }
        // Copied now, so later changes to the settings do not affect a fetch already under way.
        timeout = m_settings.fetchTimeout;
        if (m_fetcher) {
            fetcher = m_fetcher;
        } else if (m_url) {
            auto get = m_httpGet ? m_httpGet : net::HttpGetClient::shared().function();
            // Captures copies of the getter and the URL, because it runs after the mutex is
            // released, when the setters may have changed the members.
            fetcher = [get, url = *m_url](std::function<void(RemoteConfigFetchResult)> done) {
                get(url, [done](net::HttpResponse response) {
                    if (!response.ok()) {
                        done({false,
                              {},
                              response.error.empty()
                                  ? "the service answered " + std::to_string(response.status)
                                  : response.error});
                        return;
                    }
                    auto doc = Json::parse(response.body);
                    // Valid JSON of another kind, such as an array, is a failure too, since the
                    // stages hold only dictionaries.
                    if (!doc || !doc->isDictionary()) {
                        done({false, {}, "the service's answer is not a JSON dictionary"});
                        return;
                    }
                    done({true, *doc->asDictionary(), {}});
                });
            };
        } else {
            // No service configured: succeed with nothing new, so the defaults stay.
            fetcher = [](std::function<void(RemoteConfigFetchResult)> done) { done({true, {}, {}}); };
        }
    }

    // A client may be destroyed while its fetch is under way; the weak pointer then fails to lock,
    // and the completion is not called.
    std::weak_ptr<RemoteConfig> weak = weak_from_this();
    // The timer is armed before the fetcher runs, so even a fetcher that answers inside its own
    // call has a timeout for finishFetch to stop.
    pending->timeout = RunLoop::main().schedule(timeout, [weak, pending] {
        if (auto self = weak.lock()) self->finishFetch(pending, {false, {}, "timeout"});
    });
    // Runs outside the mutex. The answer may arrive on any thread, so it is passed to the main
    // queue, where `finished` is checked without a lock.
    fetcher([weak, pending](RemoteConfigFetchResult result) {
        dispatch::main().async([weak, pending, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finishFetch(pending, std::move(result));
        });
    });
}

void RemoteConfig::finishFetch(const std::shared_ptr<PendingFetch>& pending, RemoteConfigFetchResult result) {
    if (pending->finished) return; // a late or second answer after the timeout
    pending->finished = true;
    if (auto timer = pending->timeout.lock()) timer->invalidate();

    std::optional<ServiceError> error;
    RemoteConfigFetchStatus status;
    {
        std::lock_guard lock(m_mutex);
        if (result.ok) {
            // Copied here and moved on the next line; swapping the two would leave m_fetched with
            // moved-from values.
            m_fetched = result.values;
            m_lastFetchedValues = std::move(result.values);
            m_lastSuccessTime = RunLoop::main().now();
            m_status = status = RemoteConfigFetchStatus::Success;
        } else {
            m_status = status = RemoteConfigFetchStatus::Failure;
            // The text must match the one the timer callback passes. A fetcher that fails with
            // exactly "timeout" is reported as timed out as well.
            bool timedOut = result.error == "timeout";
            error = ServiceError{kErrorDomain, timedOut ? kErrorTimedOut : kErrorFetchFailed,
                                 timedOut ? "The fetch timed out." : "The fetch failed: " + result.error};
        }
    }
    if (!result.ok) log::warning("RemoteConfig: " + error->message);
    // Called with the mutex released, so a completion can call activate or read values directly.
    if (pending->completion) pending->completion(status, error);
}

void RemoteConfig::activate(ActivateCompletion completion) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // Loading first makes `changed` compare against the values of an earlier run, and keeps a
        // later lazy load from replacing the newly activated ones with the file's.
        loadActivatedLocked();
        if (m_fetched) {
            // Compared before the move. Fetching the same values again still consumes m_fetched
            // but reports no change.
            changed = *m_fetched != m_active;
            m_active = std::move(*m_fetched);
            m_fetched.reset();
            auto path = persistencePathLocked();
            std::string error;
            // A failed write is only logged: the new values are active for this run, and the
            // completion still gets no error.
            if (!path.empty() &&
                !Sandbox::writeFileAtomically(path, Json::serialize(Value(m_active)), &error))
                log::error("RemoteConfig: cannot store activated values: " + error);
        }
    }
    dispatch::main().async([completion, changed] {
        if (completion) completion(changed, std::nullopt);
    });
}

RemoteConfigValue RemoteConfig::configValue(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    loadActivatedLocked();
    // A remote value hides the default of the same key whatever its type; a key in neither layer
    // gives an empty Static value.
    if (auto it = m_active.find(key); it != m_active.end()) return {it->second, RemoteConfigSource::Remote};
    if (auto it = m_defaults.find(key); it != m_defaults.end())
        return {it->second, RemoteConfigSource::Default};
    return {};
}

std::vector<std::string> RemoteConfig::allKeys() const {
    std::lock_guard lock(m_mutex);
    loadActivatedLocked();
    // The set merges keys present in both layers and puts them in order.
    std::set<std::string> keys;
    for (const auto& [k, v] : m_active)
        keys.insert(k);
    for (const auto& [k, v] : m_defaults)
        keys.insert(k);
    return {keys.begin(), keys.end()};
}

std::vector<std::string> RemoteConfig::allKeysFromSource(RemoteConfigSource source) const {
    std::lock_guard lock(m_mutex);
    loadActivatedLocked();
    std::vector<std::string> keys;
    // Static has no keys of its own, so it gives an empty list.
    const Dictionary* from = source == RemoteConfigSource::Remote    ? &m_active
                             : source == RemoteConfigSource::Default ? &m_defaults
                                                                     : nullptr;
    if (from)
        for (const auto& [k, v] : *from)
            keys.push_back(k);
    return keys;
}

RemoteConfigFetchStatus RemoteConfig::lastFetchStatus() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

void RemoteConfig::reset() {
    std::lock_guard lock(m_mutex);
    auto path = persistencePathLocked();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing.
    if (!path.empty()) std::filesystem::remove(path, ec);
    m_active.clear();
    // Makes the next read look at the disk again rather than trust the cleared m_active.
    m_loaded = false;
    m_fetched.reset();
    m_lastFetchedValues.clear();
    m_lastSuccessTime.reset();
    m_status = RemoteConfigFetchStatus::NoFetchYet;
    m_settings = {};
    m_url.reset();
    m_fetcher = nullptr;
    m_httpGet = nullptr;
}

} // namespace platform::services
