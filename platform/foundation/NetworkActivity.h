#pragma once
// Network transfers in flight. The network module counts each transfer from its start
// until its completion has been handed to its queue, so `dispatch::settle()` (and the
// headless host's waits, which settle) also wait for answers from a server, for at most
// kSettleNetworkWaitSeconds of real time per call.

namespace platform::foundation::dispatch {

constexpr double kSettleNetworkWaitSeconds = 30;

void beginNetworkActivity();
void endNetworkActivity();
long networkActivityCount();

} // namespace platform::foundation::dispatch
