/*
 * Diverts the program's log into a list for the length of a scope. The constructor installs a sink
 * that appends under a mutex, so other threads may log while a test reads a copy of the list. The
 * destructor swaps in an empty sink.
 */
#pragma once
// The log lines written while alive, with their levels, instead of printed.

#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform_test {

class LogLines {
public:
    using Level = platform::foundation::log::Level;
    LogLines() {
        platform::foundation::log::setSink([this](Level level, const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(level, line);
        });
    }
    ~LogLines() { platform::foundation::log::setSink({}); }
    // The sink holds `this`, so a copied object would not be the one that receives the lines.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::pair<Level, std::string>> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The lines holding `needle`.
    std::vector<std::string> matching(const std::string& needle) const {
        std::vector<std::string> out;
        for (const auto& [level, line] : lines())
            if (line.find(needle) != std::string::npos) out.push_back(line);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<Level, std::string>> m_lines;
};

} // namespace platform_test
