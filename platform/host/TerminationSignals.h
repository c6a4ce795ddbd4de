#pragma once
// A hang-up (the terminal closed, the session ended), a termination request and an interrupt
// end the app alike, and as closing its window does: the app goes to the background (the
// open editor stores its work) and terminates. The handlers only note the signal; the hosts
// look for it between events and between the steps of a script.

namespace platform::host::termination {

// Installs the handlers for SIGHUP, SIGTERM and SIGINT (once; later calls do nothing).
void install();
// The signal that asked the app to end, or 0 while none has.
int requested();
// "SIGHUP", "SIGTERM", "SIGINT", or "a signal".
const char* signalName(int signal);

} // namespace platform::host::termination
