/*
 * Keeps one internet monitor for the whole process. The lock spans both the check and the
 * creation, so two threads asking at once cannot start two monitors.
 */
#include "mediapicker/ReachabilityNotification.h"

#include <mutex>

namespace mediapicker {

std::shared_ptr<platform::net::Reachability> ReachabilityNotification::sharedMonitor(bool create) {
    static std::mutex mutex;
    static std::shared_ptr<platform::net::Reachability> monitor;
    std::lock_guard lock(mutex);
    if (!monitor && create) {
        monitor = platform::net::Reachability::reachabilityForInternetConnection();
        monitor->startNotifier();
    }
    return monitor;
}

} // namespace mediapicker
