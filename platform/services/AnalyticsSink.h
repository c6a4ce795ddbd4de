#pragma once
// Where analytics events end up. Each event becomes one JSON line
//   {"event": name, "attributes": {...}, "time": seconds since 1970}
// appended to <Sandbox Library>/Analytics/events.jsonl (the path follows the current
// sandbox root) and flushed before logEvent returns. The last events are also kept in
// memory so tests and the headless host can read them back. Attribute values may be user
// text, so the sink never writes events to the console. Thread-safe.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace platform::services {

struct AnalyticsEvent {
    std::string name;
    foundation::Dictionary attributes;
    double time = 0; // seconds since 1970
};

class AnalyticsSink {
public:
    static constexpr std::size_t kDefaultMemoryLimit = 1000;

    static AnalyticsSink& shared();

    // Records which options file configured the analytics app (the file is not sent anywhere).
    void configure(const std::string& optionsPlistPath);
    bool isConfigured() const;
    std::string optionsPath() const;

    void logEvent(const std::string& name, const foundation::Dictionary& attributes = {});

    // The most recent events, oldest first (at most memoryLimit()).
    std::vector<AnalyticsEvent> recordedEvents() const;
    void clear();
    void setMemoryLimit(std::size_t limit);
    std::size_t memoryLimit() const;

    static std::filesystem::path eventsFilePath();
    // The JSON line of one event, without the line break.
    static std::string jsonLine(const AnalyticsEvent& event);

    AnalyticsSink() = default;
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

private:
    // The events file stays open between events; it is opened again when the sandbox moves
    // or the file was replaced or removed meanwhile.
    bool appendLocked(const std::filesystem::path& path, const std::string& line, std::string& error);
    // Whether the open file may no longer be the one at its path. Answered from the change
    // watch without touching the path (a read that does not block); true when there is no watch.
    bool openFileMayBeStaleLocked();
    // Watches the open file and each folder above it for being removed, moved or replaced.
    void watchOpenFileLocked();
    void closeFileLocked();
    mutable std::mutex m_mutex;
    std::string m_optionsPath;
    bool m_configured = false;
    std::deque<AnalyticsEvent> m_events;
    std::size_t m_limit = kDefaultMemoryLimit;
    bool m_reportedWriteFailure = false;
    int m_fd = -1;
    std::filesystem::path m_fdPath;
    unsigned long long m_fdDevice = 0, m_fdInode = 0;
    // An inotify instance (non-blocking) whose watches cover the open file and its folders;
    // -1 when the system gives none, and then the path is looked up before every event.
    int m_watchFd = -1;
    std::vector<int> m_watches;
    // The events file of the current sandbox, worked out again only when the sandbox changes
    // (finding it creates the sandbox's folders, a few file-system calls an event could do without).
    std::filesystem::path m_eventsPath;
    std::uint64_t m_eventsPathGeneration = 0;
};

} // namespace platform::services
