#include "platform/host/TerminationSignals.h"

#include "platform/foundation/Shutdown.h"

#include <csignal>
#include <mutex>

namespace platform::host::termination {

namespace {

volatile std::sig_atomic_t g_requestedSignal = 0;
// Taken when the handlers are installed: its address is bound then, so the handler never asks
// the dynamic linker for it.
void (*g_requestShutdown)() = nullptr;

extern "C" void noteTerminationSignal(int signal) {
    if (g_requestedSignal == 0) g_requestedSignal = signal;
    // Long background work stops at its next step, and a wait for a worker on the main thread
    // gives up at the end's bound rather than holding the app's end.
    if (g_requestShutdown) g_requestShutdown();
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_requestShutdown = &platform::foundation::Shutdown::request;
        struct sigaction action = {};
        action.sa_handler = noteTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Slow calls go on after the handler: the request is acted on between steps.
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGHUP, SIGTERM, SIGINT})
            sigaction(signal, &action, nullptr);
    });
}

int requested() {
    return g_requestedSignal;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

} // namespace platform::host::termination
