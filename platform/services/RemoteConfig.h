#pragma once
// The remote-configuration client. Values come from three layers: the values activated
// from the last successful fetch (kept on disk, so a later launch starts with them), the
// packaged defaults ("RemoteConfigDefaults" in the main bundle), and nothing.
//
// fetch answers on the main queue, never inside the call. Where the values come from is
// the host's choice: nothing (the fetch succeeds on the next main-queue turn and the
// defaults stay), a URL of a JSON document of key -> value, or any fetcher function (the
// network module, or a test script that never answers, fails or answers late on the
// run-loop clock). A fetch without an answer fails after the settings' fetchTimeout.

#include "platform/foundation/Value.h"
#include "platform/net/HttpGetClient.h"
#include "platform/services/RemoteConfigSettings.h"
#include "platform/services/RemoteConfigValue.h"
#include "platform/services/ServiceError.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {
class Timer;
}

namespace platform::services {

enum class RemoteConfigFetchStatus { NoFetchYet = 0, Success = 1, Failure = 2, Throttled = 3 };

struct RemoteConfigFetchResult {
    bool ok = false;
    foundation::Dictionary values; // when ok
    std::string error;             // when not ok
};

// Calls `done` once, from any thread, with the service's key -> value document.
using RemoteConfigFetcher = std::function<void(std::function<void(RemoteConfigFetchResult)> done)>;

class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
public:
    static constexpr const char* kErrorDomain = "RemoteConfig";
    enum ErrorCode { kErrorFetchFailed = 8001, kErrorTimedOut = 8002, kErrorBadDocument = 8003 };
    static constexpr const char* kDefaultsResourceName = "RemoteConfigDefaults";

    using FetchCompletion = std::function<void(RemoteConfigFetchStatus, std::optional<ServiceError>)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<ServiceError>)>;

    // The app's client. Its activated values live in the current sandbox
    // (Library/Application Support/RemoteConfig/activated.json) and follow a change of root.
    static RemoteConfig& remoteConfig();
    // A separate client; `persistencePath` empty keeps activated values in memory only.
    static std::shared_ptr<RemoteConfig> create(std::filesystem::path persistencePath = {});

    RemoteConfigSettings configSettings() const;
    void setConfigSettings(const RemoteConfigSettings& settings);

    // Loads the defaults from a property list of the main bundle ("RemoteConfigDefaults").
    // False, with a logged error, when it is missing or not a dictionary; defaults unchanged.
    bool setDefaultsFromPlistFileName(const std::string& name);
    void setDefaults(const foundation::Dictionary& defaults);
    foundation::Dictionary defaults() const;

    // Host hooks: where fetches go. A fetcher wins over a URL.
    void setFetchURL(std::optional<std::string> url);
    void setFetcher(RemoteConfigFetcher fetcher);
    void setHttpGet(net::HttpGetFunction get);

    // Ready-made fetchers for tests and the headless host.
    static RemoteConfigFetcher neverAnswering();
    static RemoteConfigFetcher failing(std::string message);
    // Answers with `values` after `delaySeconds` on the run-loop clock.
    static RemoteConfigFetcher answering(foundation::Dictionary values, double delaySeconds = 0);

    // A fetch younger than `expiration` seconds (run-loop clock) is reused without asking.
    void fetchWithExpiration(double expiration, FetchCompletion completion);
    void fetch(FetchCompletion completion); // expiration = minimumFetchInterval
    // Makes the last fetched values the active ones (and stores them). `changed` is false
    // when there was nothing new to activate. Answers on the main queue.
    void activate(ActivateCompletion completion = {});

    RemoteConfigValue configValue(const std::string& key) const;
    RemoteConfigValue operator[](const std::string& key) const { return configValue(key); }
    // Keys of the active and default values together, in ascending order.
    std::vector<std::string> allKeys() const;
    std::vector<std::string> allKeysFromSource(RemoteConfigSource source) const;

    RemoteConfigFetchStatus lastFetchStatus() const;
    // Forgets fetched and activated values (and their file), settings and hooks; defaults stay.
    void reset();

private:
    struct PendingFetch;
    explicit RemoteConfig(std::filesystem::path persistencePath, bool followSandbox);
    std::filesystem::path persistencePathLocked() const;
    void loadActivatedLocked() const;
    void finishFetch(const std::shared_ptr<PendingFetch>& pending, RemoteConfigFetchResult result);

    mutable std::mutex m_mutex;
    std::filesystem::path m_persistencePath;
    bool m_followSandbox = false;
    mutable std::uint64_t m_loadedGeneration = ~0ull;
    mutable bool m_loaded = false;

    RemoteConfigSettings m_settings;
    foundation::Dictionary m_defaults;
    mutable foundation::Dictionary m_active;
    std::optional<foundation::Dictionary> m_fetched; // fetched, not yet activated
    foundation::Dictionary m_lastFetchedValues;
    std::optional<double> m_lastSuccessTime;
    RemoteConfigFetchStatus m_status = RemoteConfigFetchStatus::NoFetchYet;

    std::optional<std::string> m_url;
    RemoteConfigFetcher m_fetcher;
    net::HttpGetFunction m_httpGet;
};

} // namespace platform::services
