#pragma once
// Plain console lines: "<level> <message>". Messages are the app's own texts; callers
// never pass user text, tokens or passwords.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::foundation::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void setLevel(Level level);
Level level();
// Whether a line at `level` goes anywhere (a test's sink hears every level): callers building
// a costly message in a hot path ask first.
bool enabled(Level level);

void write(Level level, const std::string& message);
void debug(const std::string& message);
void info(const std::string& message);
void warning(const std::string& message);
void error(const std::string& message);
// A debug line built only when it goes somewhere: `build` returns the message.
template <class Build>
requires std::is_invocable_r_v<std::string, Build&>
void debug(Build&& build) {
    if (enabled(Level::Debug)) debug(std::string(build()));
}

// printf-style, for the log lines whose format the app fixes ("Failed to load app open ad: %s").
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logf(Level level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A name from outside the app (a file or archive entry, a key of downloaded data) as it goes
// into a line: in double quotes, with quotes and backslashes escaped, control characters as
// \n, \r, \t or \xNN and bytes that are not UTF-8 as \xNN, so that it can neither split the
// line, nor cut it short (a NUL), nor pass for the app's own words.
std::string quoted(std::string_view name);

// Tests capture lines instead of printing them. Pass an empty function to restore.
void setSink(std::function<void(Level, const std::string&)> sink);

} // namespace platform::foundation::log
