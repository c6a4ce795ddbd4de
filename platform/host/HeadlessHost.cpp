#include "platform/host/HeadlessHost.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Trace.h"

#include <algorithm>
#include <cmath>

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

// With `--trace` each frame is also painted as a window host paints it (what changed since
// the last one), so the log holds what the frames cost the renderer ("frame.render").
void HeadlessHost::renderFrame() {
    ui::Window* w = window();
    if (!w || !foundation::trace::enabled()) return;
    foundation::trace::Span span("frame.render");
    w->renderDirty();
}

// With `--trace`, each step's work is split into the run loop's timers and display links
// ("frame.loop"), the main-queue work that arrived meanwhile ("frame.settle"), the
// layout ("frame.layout") and the paint ("frame.render"), so what a frame costs shows apart from the work it
// waits for.
void HeadlessHost::advance(double seconds) {
    namespace trace = foundation::trace;
    auto& loop = RunLoop::main();
    if (m_paced) {
        // Frames at fixed beats of the real clock, as a display's: what runs between two
        // beats (the layout, a driver's checks) does not push the next one back, and a frame
        // whose work overruns its beat is shown at the next one. The real clock's advance
        // waits for timers and posted work as they fall due.
        const double period = m_beatPeriod;
        for (double left = seconds; left > 1e-12; left -= period) {
            const double now = loop.now();
            double beat = m_beat + period;
            if (beat < now) beat = m_beat + std::ceil((now - m_beat) / period) * period;
            m_beat = beat;
            {
                trace::Span span("frame.loop");
                loop.advance(beat - now);
            }
            {
                trace::Span span("frame.layout");
                layoutFrame();
            }
            renderFrame();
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
    renderFrame();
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
            {
                trace::Span span("frame.layout");
                layoutFrame();
            }
            renderFrame();
        }
        left -= step;
    }
}

void HeadlessHost::setPaced(bool paced, double frameRate) {
    if (paced && frameRate > 0 && std::isfinite(frameRate)) m_beatPeriod = 1 / frameRate;
    if (paced == m_paced) return;
    m_paced = paced;
    auto& loop = RunLoop::main();
    if (paced) {
        loop.useRealClock();
        m_beat = loop.now();
    } else {
        loop.useVirtualClock(loop.now());
    }
}

void HeadlessHost::tick(double seconds) {
    RunLoop::main().advance(seconds > 0 ? seconds : 0);
    layoutFrame();
    renderFrame();
}

void HeadlessHost::settle() {
    advance(kSettleTime);
}

} // namespace platform::host
