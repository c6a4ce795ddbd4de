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

// A display lays out what changed before each frame; without one, each step does the same,
// so touches meet the geometry a user would see (scroll extents, cells in place).
void HeadlessHost::layoutFrame() {
    if (ui::Window* w = window()) w->layoutIfNeededRecursive();
}

void HeadlessHost::advance(double seconds) {
    auto& loop = RunLoop::main();
    dispatch::settle();
    layoutFrame();
    double left = seconds;
    while (left > 1e-12) {
        double step = std::min(kStep, left);
        loop.advance(step);
        dispatch::settle();
        layoutFrame();
        left -= step;
    }
}

void HeadlessHost::tick(double seconds) {
    RunLoop::main().advance(seconds > 0 ? seconds : 0);
    layoutFrame();
}

void HeadlessHost::settle() {
    advance(kSettleTime);
}

} // namespace platform::host
