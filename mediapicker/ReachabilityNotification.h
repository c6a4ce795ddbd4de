#pragma once
// The notification the library's internet monitor posts (on the main queue, with the
// monitor as sender) when reachability changes. The monitor is made the first time an
// import has to tell an offline failure from an unsupported item.

#include "platform/net/Reachability.h"

#include <memory>

namespace mediapicker {

inline constexpr const char* kReachabilityChangedNotification =
    platform::net::kNetworkReachabilityChangedNotification;

class ReachabilityNotification {
public:
    ReachabilityNotification() = delete;
    // The shared internet monitor, made and started on first use; nullptr before.
    static std::shared_ptr<platform::net::Reachability> sharedMonitor(bool create);
};

} // namespace mediapicker
