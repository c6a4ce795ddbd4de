#pragma once
// Whether the network (or one host) looks reachable. The answer comes from a probe, run on
// a background queue; the default probe looks for an active non-loopback interface and,
// for a host, also for a name that resolves. Tests and the host replace the probe: one
// object's own, or the process-wide default that every object without its own uses.
// When the answer changes, "kNetworkReachabilityChangedNotification" is posted on the
// main queue with this object as sender and {"reachable": bool} as user info.

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::foundation {
class Timer;
}

namespace platform::net {

inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

// What a change notification carries.
struct ReachabilityChange {
    bool reachable = false;
};

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    using Probe = std::function<bool(const std::string& host)>;

    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& host);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    // The probe of every Reachability without its own, read at each probe; empty restores
    // the built-in one.
    static void setDefaultProbe(Probe probe);
    static bool defaultProbe(const std::string& host);

    const std::string& hostName() const { return m_host; }
    // This object's own probe; empty returns it to the default.
    void setProbe(Probe probe);

    // Calls `handler` (on the main queue) each time this object's answer changes, while the
    // token lives.
    [[nodiscard]] foundation::ObserverToken
    observeChanges(std::function<void(const ReachabilityChange&)> handler) const;

    // The last answer; false until a probe has answered.
    bool isReachable() const;
    bool isKnown() const;

    // Probes now (in the background); the answer lands on the main queue.
    void refresh();
    // Probes on the calling thread and returns the answer; the stored answer and its
    // notification follow on the main queue as with `refresh`.
    bool probeNow();
    // Probes now and every `interval` seconds on the main run loop's clock.
    void startNotifier(double interval = 5.0);
    void stopNotifier();

    ~Reachability();

private:
    explicit Reachability(std::string host);
    void apply(bool reachable);
    Probe currentProbe() const;

    std::string m_host;
    mutable std::mutex m_mutex;
    Probe m_probe;
    std::optional<bool> m_reachable;
    std::shared_ptr<platform::foundation::Timer> m_timer;
};

} // namespace platform::net
