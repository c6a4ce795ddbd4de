#include "platform/foundation/Shutdown.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace platform::foundation {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<double> g_bound{Shutdown::kWorkerBoundSeconds};

} // namespace

bool Shutdown::requested() {
    return g_requested.load(std::memory_order_acquire);
}

void Shutdown::request() {
    g_requested.store(true, std::memory_order_release);
}

double Shutdown::workerBoundSeconds() {
    return g_bound.load();
}

void Shutdown::setWorkerBoundSeconds(double seconds) {
    g_bound.store(seconds > 0 ? seconds : 0.0);
}

// stopBackgroundWork is in Dispatch.cpp, beside the queues it stops.

int Shutdown::endProcess(int status) {
    const Outcome outcome = stopBackgroundWork();
    if (outcome.clean()) return status;
    std::string names;
    for (const auto& label : outcome.abandoned)
        names += (names.empty() ? "\"" : ", \"") + label + "\"";
    log::warning("The app ends without waiting longer for background work still running on " + names);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Static objects are not destroyed: the work still running may be using them.
    std::_Exit(status);
}

void Shutdown::resetForTesting() {
    g_requested.store(false, std::memory_order_release);
    g_bound.store(kWorkerBoundSeconds);
}

} // namespace platform::foundation
