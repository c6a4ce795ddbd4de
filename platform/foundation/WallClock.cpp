#include "platform/foundation/WallClock.h"

#include <chrono>
#include <mutex>

namespace platform::foundation {

namespace {
std::mutex g_wallClockMutex;
std::function<Date()> g_now;
} // namespace

Date WallClock::now() {
    std::function<Date()> fn;
    {
        std::lock_guard lock(g_wallClockMutex);
        fn = g_now;
    }
    if (fn) return fn();
    auto t = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(t).count()};
}

void WallClock::setNowFunction(std::function<Date()> fn) {
    std::lock_guard lock(g_wallClockMutex);
    g_now = std::move(fn);
}

} // namespace platform::foundation
