/*
 * Keeps one process-wide observer behind a mutex, mirrored by an atomic flag so that marks take no
 * lock while none is set.
 */
#include "projects/services/SaveTrace.h"

#include <atomic>
#include <mutex>

namespace tintora::save_trace {

namespace {
std::mutex g_saveTraceMutex;
Observer g_saveTraceObserver;
std::atomic<bool> g_saveTraceEnabled{false};
} // namespace

void setObserver(Observer observer) {
    std::lock_guard lock(g_saveTraceMutex);
    g_saveTraceObserver = std::move(observer);
    g_saveTraceEnabled.store(static_cast<bool>(g_saveTraceObserver), std::memory_order_release);
}

bool enabled() {
    return g_saveTraceEnabled.load(std::memory_order_acquire);
}

void mark(const std::string& subject, const char* step, Clock::time_point at) {
    if (!enabled()) return;
    std::lock_guard lock(g_saveTraceMutex);
    // Checked again because the observer may be cleared before the lock is taken. It runs under
    // the mutex, so it must not call `mark` or `setObserver`.
    if (g_saveTraceObserver) g_saveTraceObserver(subject, step, at);
}

} // namespace tintora::save_trace
