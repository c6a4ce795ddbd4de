#pragma once
// The app's trace spans summed by name while an object of this class lives: the spans' log
// lines ("trace <name> <ms> ms [<thread>]", see platform/foundation/Trace.h) come here instead of
// the console. Other lines of `echoFrom` or worse still reach the console (none without it).

#include "platform/foundation/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

class SpanSums {
public:
    struct Sum {
        double ms = 0;
        int count = 0;
    };

    explicit SpanSums(std::optional<platform::foundation::log::Level> echoFrom =
                          platform::foundation::log::Level::Warning) {
        namespace log = platform::foundation::log;
        log::setSink([this, echoFrom](log::Level level, const std::string& line) {
            const auto at = line.find("trace ");
            if (at == std::string::npos) {
                if (echoFrom && level >= *echoFrom) std::fprintf(stderr, "%s\n", line.c_str());
                return;
            }
            std::istringstream in(line.substr(at + 6));
            std::string name, unit;
            double ms = 0;
            if (!(in >> name >> ms >> unit)) return;
            const bool main = line.find("[main]") != std::string::npos;
            std::lock_guard lock(m_mutex);
            Sum& sum = (main ? m_main : m_other)[name];
            sum.ms += ms;
            sum.count += 1;
        });
    }
    ~SpanSums() { platform::foundation::log::setSink({}); }
    SpanSums(const SpanSums&) = delete;
    SpanSums& operator=(const SpanSums&) = delete;

    // The span `name`'s time on every thread (ms).
    double total(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        double ms = 0;
        for (const auto* sums : {&m_main, &m_other})
            if (auto it = sums->find(name); it != sums->end()) ms += it->second.ms;
        return ms;
    }

    // Every span, named "<name> [main]" or "<name> [other]" by the thread it ran on.
    std::map<std::string, Sum> byThread() const {
        std::lock_guard lock(m_mutex);
        std::map<std::string, Sum> out;
        for (const auto& [name, sum] : m_main)
            out[name + " [main]"] = sum;
        for (const auto& [name, sum] : m_other)
            out[name + " [other]"] = sum;
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Sum> m_main, m_other;
};
