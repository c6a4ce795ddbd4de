#pragma once
// Timestamps of the steps of a save (each file's encode, flush, rename and folder flush, the
// store's commit), handed to an observer when one is set: benchmarks use it to show where a
// save's time goes. Without an observer a mark costs one atomic load.

#include <chrono>
#include <functional>
#include <string>

namespace tintora::save_trace {

using Clock = std::chrono::steady_clock;
// `subject` is a file's path (or "store"), `step` a short fixed name.
using Observer = std::function<void(const std::string& subject, const char* step, Clock::time_point at)>;

// Called from whichever thread did the step; set or clear it while no save runs.
void setObserver(Observer observer);
bool enabled();
void mark(const std::string& subject, const char* step, Clock::time_point at = Clock::now());

} // namespace tintora::save_trace
