/*
 * Keeps one process-wide switch, atomic so that threads can flip and read it concurrently, and
 * drops messages while it is off.
 */
#include "vrnkit/CDDebugLog.h"

#include "platform/foundation/Log.h"

#include <atomic>

namespace vrnkit {

namespace {
std::atomic<bool> g_debug{false};
}

void CDDebugLog::setDebugModeOn(bool on) {
    g_debug = on;
}

bool CDDebugLog::isDebugModeOn() {
    return g_debug.load();
}

void CDDebugLog::log(const std::string& message) {
    if (g_debug) platform::foundation::log::debug(message);
}

} // namespace vrnkit
