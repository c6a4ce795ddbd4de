#pragma once
// The calendar date "now". Everything that asks for the current date goes through here,
// so tests and the headless host can fix it. (Timers and delays use RunLoop's clock,
// which is monotonic; this one is the wall clock.)

#include "platform/foundation/Value.h"

#include <functional>

namespace platform::foundation {

class WallClock {
public:
    static Date now();
    // Replaces the source of now(); an empty function restores the system clock.
    static void setNowFunction(std::function<Date()> fn);
    // Shorthand for tests: now() answers `date` until changed.
    static void setFixedDate(Date date) {
        setNowFunction([date] { return date; });
    }
};

} // namespace platform::foundation
