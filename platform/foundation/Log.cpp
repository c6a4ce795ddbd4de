/*
 * Formats log lines and hands them to one destination: the sink when one is set, otherwise stderr
 * if the level is high enough. The helpers for the single levels and logf end in write, which
 * holds g_logMutex while it delivers, so lines from several threads do not interleave. The level
 * and the sink flag are atomics, so enabled() can answer without that lock.
 */
#include "platform/foundation/Log.h"

#include "platform/foundation/Utf8.h"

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
    // vsnprintf uses up the argument list it is given, so the measuring pass runs on a copy and
    // leaves `ap` for the real one.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One byte more than measured, for the terminating NUL, which the returned string leaves out.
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
    // The sink runs with the lock held and the mutex is not recursive, so a sink must not log or
    // call setSink itself. It gets every level; the threshold below applies to stderr alone.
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

std::string quoted(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(name.size() + 2);
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = s[i];
        // C1 controls (U+0080 to U+009F) are control characters too: some terminals act on them.
        const bool c1 = c == 0xC2 && i + 1 < name.size() && s[i + 1] < 0xA0;
        // A C1 control is kept out of this branch and escaped byte by byte: U+0085 (C2 85) becomes
        // \xc2\x85, since 85 cannot begin a UTF-8 sequence either.
        if (c >= 0x80 && !c1) {
            if (const std::size_t n = utf8::wellFormed(s + i, name.size() - i)) {
                out.append(name.substr(i, n));
                i += n;
                continue;
            }
        }
        // Only one byte is consumed here, so after a malformed byte the next one is tried as the
        // start of a new sequence.
        ++i;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

void setSink(std::function<void(Level, const std::string&)> sink) {
    std::lock_guard lock(g_logMutex);
    g_sink = std::move(sink);
    // The flag is only a hint for enabled(); write() looks at the sink itself under the lock.
    g_hasSink = static_cast<bool>(g_sink);
}

} // namespace platform::foundation::log
