#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform::foundation::log {

namespace {
std::atomic<Level> g_level{Level::Info};
std::mutex g_logMutex;
std::function<void(Level, const std::string&)> g_sink;
std::atomic<bool> g_hasSink{false}; // read without the lock by enabled()

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}

const char* name(Level l) {
    switch (l) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "";
}
} // namespace

void setLevel(Level level) {
    g_level = level;
}
Level level() {
    return g_level;
}

bool enabled(Level level) {
    return level >= g_level.load() || g_hasSink.load();
}

void write(Level level, const std::string& message) {
    std::lock_guard lock(g_logMutex);
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    if (level < g_level.load()) return;
    std::fprintf(stderr, "%s %s\n", name(level), message.c_str());
}

void debug(const std::string& m) {
    write(Level::Debug, m);
}
void info(const std::string& m) {
    write(Level::Info, m);
}
void warning(const std::string& m) {
    write(Level::Warning, m);
}
void error(const std::string& m) {
    write(Level::Error, m);
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    auto s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

void logf(Level level, const char* fmt, ...) {
    // A line nobody hears is not formatted.
    if (!enabled(level)) return;
    va_list ap;
    va_start(ap, fmt);
    auto s = vformat(fmt, ap);
    va_end(ap);
    write(level, s);
}

void setSink(std::function<void(Level, const std::string&)> sink) {
    std::lock_guard lock(g_logMutex);
    g_sink = std::move(sink);
    g_hasSink = static_cast<bool>(g_sink);
}

} // namespace platform::foundation::log
