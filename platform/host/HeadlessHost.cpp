#include "platform/host/HeadlessHost.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform::host {

using foundation::RunLoop;
namespace dispatch = foundation::dispatch;

HeadlessHost::HeadlessHost(const ui::DeviceProfile& profile) : Host(profile) {
    RunLoop::main().useVirtualClock(0.0);
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::advance(double seconds) {
    auto& loop = RunLoop::main();
    dispatch::settle();
    double left = seconds;
    while (left > 1e-12) {
        double step = std::min(kStep, left);
        loop.advance(step);
        dispatch::settle();
        left -= step;
    }
}

void HeadlessHost::tick(double seconds) { RunLoop::main().advance(seconds > 0 ? seconds : 0); }

void HeadlessHost::settle() { advance(kSettleTime); }

} // namespace platform::host
