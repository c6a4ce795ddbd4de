#pragma once
// Timing spans for finding where the time goes (the executable's `--trace`): while tracing
// is on, each span ends with a log line
//   info trace <name> <milliseconds> ms [<thread>]
// measured on the steady clock, so a slow screen can be taken apart (decode, scale, mask,
// GL set-up, animations, waits) from the log alone. Off, a span costs one relaxed load.
//
// Span names are the app's own fixed words ("decode", "mask.network"), never user text.

#include <chrono>
#include <string>

namespace platform::foundation::trace {

void setEnabled(bool enabled);
bool enabled();

// Writes one span's line (for times measured elsewhere, such as a stage of a pipeline that
// reports its own times).
void record(const std::string& name, double milliseconds);

class Span {
public:
    explicit Span(const char* name);
    ~Span() { end(); }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;
    // Ends the span now (once; the destructor then writes nothing).
    void end();

private:
    const char* m_name;
    bool m_open;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace platform::foundation::trace
