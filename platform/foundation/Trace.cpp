#include "platform/foundation/Trace.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace platform::foundation::trace {

namespace {
std::atomic<bool> g_enabled{false};

// "main", or a short tag of another thread so that spans on one worker can be told apart.
std::string threadName() {
    if (dispatch::main().isCurrent()) return "main";
    return "thread " + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 10000);
}
} // namespace

void setEnabled(bool on) {
    g_enabled.store(on, std::memory_order_relaxed);
}

bool enabled() {
    return g_enabled.load(std::memory_order_relaxed);
}

void record(const std::string& name, double milliseconds) {
    if (!enabled()) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", milliseconds);
    // Written whatever the log level: a trace is asked for on purpose.
    log::write(log::level() > log::Level::Info ? log::level() : log::Level::Info,
               "trace " + name + " " + ms + " ms [" + threadName() + "]");
}

Span::Span(const char* name) : m_name(name), m_open(enabled()) {
    if (m_open) m_start = std::chrono::steady_clock::now();
}

void Span::end() {
    if (!m_open) return;
    m_open = false;
    record(m_name,
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count());
}

} // namespace platform::foundation::trace
