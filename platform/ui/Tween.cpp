/*
 * Drives a callback with eased progress from the main run loop's clock. run starts a frame timer
 * that calls tick until the duration has passed; tick, finishNow and cancel each stop it at most
 * once, guarded by m_running.
 */
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using foundation::RunLoop;

Tween::Tween(double duration, Step step, Done done, Curve curve)
    : m_duration(duration), m_step(std::move(step)), m_done(std::move(done)), m_curve(curve) {}

std::shared_ptr<Tween> Tween::run(double duration, Step step, Done done, Curve curve) {
    auto t = std::make_shared<Tween>(duration, std::move(step), std::move(done), curve);
    t->m_start = RunLoop::main().now();
    if (duration <= 0) {
        // Posted rather than called, so the caller has the returned tween before any callback
        // runs. A cancel before then makes it a no-op.
        RunLoop::main().post([t] { t->end(true); });
        return t;
    }
    t->m_timer = RunLoop::main().schedule(
        kFrameInterval, [t] { t->tick(); }, kFrameInterval);
    return t;
}

double Tween::ease(Curve c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (c) {
    case Curve::Linear:
        return t;
    case Curve::EaseIn:
        return t * t;
    case Curve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case Curve::EaseInOut:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

void Tween::tick() {
    if (!m_running) return;
    // Progress comes from elapsed time, not from counted frames, so late ticks skip ahead instead
    // of stretching the duration.
    double p = (RunLoop::main().now() - m_start) / m_duration;
    if (p >= 1.0 - 1e-9) {
        end(true);
        return;
    }
    if (m_step) m_step(ease(m_curve, p));
}

void Tween::cancel() {
    if (!m_running) return;
    m_running = false;
    auto keep = shared_from_this(); // invalidating drops the timer's hold on this tween
    if (auto timer = m_timer.lock()) timer->invalidate();
    if (m_done) m_done(false);
}

void Tween::finishNow() {
    end(true);
}

void Tween::end(bool finished) {
    if (!m_running) return;
    m_running = false;
    auto keep = shared_from_this(); // invalidating drops the timer's hold on this tween
    if (auto timer = m_timer.lock()) timer->invalidate();
    // Gives the exact end value, since the last tick before it falls short of 1.
    if (finished && m_step) m_step(1.0);
    if (m_done) m_done(finished);
}

} // namespace platform::ui
