#pragma once
// The launch counters the app keeps in the user defaults: how many times it was launched in
// all and the launch number the launch sequence records. The launch sequence writes them; the
// screens that show something only from a given launch on read them here.

#include "platform/foundation/UserDefaults.h"

namespace tintora::launchcounts {

inline constexpr const char* kTotalApplicationLaunched = "TotalApplicationLaunched";
inline constexpr const char* kLaunchNumber = "LAUNCH_NUMBER";

inline long totalApplicationLaunched() {
    return static_cast<long>(
        platform::foundation::UserDefaults::standard().integerForKey(kTotalApplicationLaunched));
}
inline void setTotalApplicationLaunched(long value) {
    platform::foundation::UserDefaults::standard().setInteger(kTotalApplicationLaunched, value);
}
inline long launchNumber() {
    return static_cast<long>(platform::foundation::UserDefaults::standard().integerForKey(kLaunchNumber));
}

} // namespace tintora::launchcounts
