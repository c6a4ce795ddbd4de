#pragma once
// A small time-driven interpolation on the run loop clock, for the transitions the
// controllers run themselves (modal presentation, navigation push and pop, scroll
// deceleration). `step` gets the eased progress 0…1; `done` gets whether it ran to the end.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace platform::ui {

class Tween : public std::enable_shared_from_this<Tween> {
public:
    enum class Curve { Linear, EaseInOut, EaseIn, EaseOut };
    using Step = std::function<void(double)>;
    using Done = std::function<void(bool finished)>;

    // Starts at once; a non-positive duration steps to 1 and finishes on the next turn.
    static std::shared_ptr<Tween> run(double duration, Step step, Done done = {},
                                      Curve curve = Curve::EaseInOut);
    // Stops without reaching the end; `done(false)` runs.
    void cancel();
    // Jumps to the end; `done(true)` runs.
    void finishNow();
    bool isRunning() const { return m_running; }

    static double ease(Curve c, double t);
    static constexpr double kFrameInterval = 1.0 / 60.0;

    Tween(double duration, Step step, Done done, Curve curve);

private:
    void tick();
    void end(bool finished);
    double m_start = 0;
    double m_duration;
    Step m_step;
    Done m_done;
    Curve m_curve;
    bool m_running = true;
    // The run loop owns a running tween through its frame timer's callback, so a loop that
    // drops its pending work (or a finished timer) frees the tween with everything its
    // callbacks hold; the tween only points back at the timer.
    std::weak_ptr<foundation::Timer> m_timer;
};

} // namespace platform::ui
