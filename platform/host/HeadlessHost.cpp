#include "platform/host/HeadlessHost.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Trace.h"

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

// With `--trace`, each step's work is split into the run loop's timers and display links
// ("frame.loop"), the main-queue work that arrived meanwhile ("frame.settle") and the
// layout ("frame.layout"), so what a frame costs shows apart from the work it waits for.
void HeadlessHost::advance(double seconds) {
    namespace trace = foundation::trace;
    auto& loop = RunLoop::main();
    if (m_paced) {
        // The real clock's advance waits for timers and posted work as they fall due.
        for (double left = seconds; left > 1e-12; left -= kFrame) {
            {
                trace::Span span("frame.loop");
                loop.advance(std::min(kFrame, left));
            }
            trace::Span span("frame.layout");
            layoutFrame();
        }
        if (seconds <= 1e-12) {
            loop.runDue();
            layoutFrame();
        }
        return;
    }
    {
        trace::Span span("frame.settle");
        dispatch::settle();
    }
    {
        trace::Span span("frame.layout");
        layoutFrame();
    }
    double left = seconds;
    while (left > 1e-12) {
        double step = std::min(kStep, left);
        {
            trace::Span span("frame.loop");
            loop.advance(step);
        }
        {
            trace::Span span("frame.settle");
            dispatch::settle();
        }
        {
            trace::Span span("frame.layout");
            layoutFrame();
        }
        left -= step;
    }
}

void HeadlessHost::setPaced(bool paced) {
    if (paced == m_paced) return;
    m_paced = paced;
    auto& loop = RunLoop::main();
    if (paced)
        loop.useRealClock();
    else
        loop.useVirtualClock(loop.now());
}

void HeadlessHost::tick(double seconds) {
    RunLoop::main().advance(seconds > 0 ? seconds : 0);
    layoutFrame();
}

void HeadlessHost::settle() {
    advance(kSettleTime);
}

} // namespace platform::host
