/*
 * Runs a probe to decide whether the network or a host can be reached, remembers the last answer
 * and announces changes. A refresh runs the probe on a global queue and hands the answer to the
 * main queue, where apply() stores it and posts a notification if it differs. The notifier is a
 * main run loop timer that repeats the refresh. Each object's mutex guards its probe, answer and
 * timer, while a separate global mutex guards the default probe.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform::net {

using namespace platform::foundation;

namespace {

// The one key of a change notification's user info.
constexpr const char* kReachableKey = "reachable";
std::mutex g_defaultMutex;
Reachability::Probe g_defaultProbe;

// A failed interface listing counts as no network. Entries may come without an address, so that is
// tested before the family is read.
bool hasActiveInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (auto* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = entry->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

bool isLoopbackName(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}
} // namespace

// Loopback names are answered first, so "localhost" is reachable even with no active interface. An
// empty host needs only an interface; another name must also resolve, which can block and does not
// prove that the host accepts connections.
bool Reachability::defaultProbe(const std::string& host) {
    if (!host.empty() && isLoopbackName(host)) return true;
    if (!hasActiveInterface()) return false;
    if (host.empty()) return true;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    bool resolved = getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0;
    if (result) freeaddrinfo(result);
    return resolved;
}

void Reachability::setDefaultProbe(Probe probe) {
    std::lock_guard lock(g_defaultMutex);
    g_defaultProbe = std::move(probe);
}

Reachability::Reachability(std::string host) : m_host(std::move(host)) {}

Reachability::~Reachability() {
    if (m_timer) m_timer->invalidate();
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& host) {
    return std::shared_ptr<Reachability>(new Reachability(host));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::shared_ptr<Reachability>(new Reachability(std::string()));
}

void Reachability::setProbe(Probe probe) {
    std::lock_guard lock(m_mutex);
    m_probe = std::move(probe);
}

// Returns a copy, so the probe runs with no lock held. The first lock is released before the
// global one is taken.
Reachability::Probe Reachability::currentProbe() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_probe) return m_probe;
    }
    // Read at every probe, so a host that takes the machine off the network (or a test's
    // fake) is seen by every monitor already running.
    std::lock_guard lock(g_defaultMutex);
    return g_defaultProbe ? g_defaultProbe : Probe(&Reachability::defaultProbe);
}

bool Reachability::isReachable() const {
    std::lock_guard lock(m_mutex);
    return m_reachable.value_or(false);
}

bool Reachability::isKnown() const {
    std::lock_guard lock(m_mutex);
    return m_reachable.has_value();
}

void Reachability::refresh() {
    Probe probe = currentProbe();
    std::weak_ptr<Reachability> weak = weak_from_this();
    // The block captures copies of the probe and host instead of the object. The object may
    // therefore go away during a slow probe, and its answer is then dropped.
    dispatch::global().async([weak, probe, host = m_host] {
        bool reachable = probe(host);
        dispatch::main().async([weak, reachable] {
            if (auto self = weak.lock()) self->apply(reachable);
        });
    });
}

bool Reachability::probeNow() {
    Probe probe = currentProbe();
    const bool reachable = probe(m_host);
    std::weak_ptr<Reachability> weak = weak_from_this();
    dispatch::main().async([weak, reachable] {
        if (auto self = weak.lock()) self->apply(reachable);
    });
    return reachable;
}

void Reachability::apply(bool reachable) {
    {
        std::lock_guard lock(m_mutex);
        // An empty optional equals neither true nor false, so the first answer is always
        // announced, even when it is false.
        if (m_reachable == reachable) return;
        m_reachable = reachable;
    }
    // Posted after the lock is released, so a handler can call isReachable() without deadlocking.
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, this,
                                             Dictionary{{kReachableKey, Value(reachable)}});
}

foundation::ObserverToken
Reachability::observeChanges(std::function<void(const ReachabilityChange&)> handler) const {
    return NotificationCenter::defaultCenter().addObserver(
        kNetworkReachabilityChangedNotification, this, [handler = std::move(handler)](const Notification& n) {
            auto it = n.userInfo.find(kReachableKey);
            handler(ReachabilityChange{it != n.userInfo.end() && it->second.toBool()});
        });
}

void Reachability::startNotifier(double interval) {
    // Removing the previous timer first keeps a repeated start from leaving two running.
    stopNotifier();
    refresh();
    std::weak_ptr<Reachability> weak = weak_from_this();
    auto timer = RunLoop::main().schedule(
        interval,
        [weak] {
            if (auto self = weak.lock()) self->refresh();
        },
        interval);
    std::lock_guard lock(m_mutex);
    m_timer = std::move(timer);
}

void Reachability::stopNotifier() {
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard lock(m_mutex);
        // The timer is moved out under the lock and invalidated outside it; a second stop finds
        // null and does nothing.
        timer = std::move(m_timer);
    }
    if (timer) timer->invalidate();
}

} // namespace platform::net
