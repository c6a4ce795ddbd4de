/*
 * Decides from finger movement whether a quick stroke has happened. touchesBegan records the
 * starting centroid, time and finger count, touchesMoved judges the travel against them and sets
 * the outcome, and reset clears them for the next attempt.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

SwipeGestureRecognizer::SwipeGestureRecognizer(std::function<void(SwipeGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            action(static_cast<SwipeGestureRecognizer&>(g));
        });
}

std::shared_ptr<SwipeGestureRecognizer>
SwipeGestureRecognizer::create(std::function<void(SwipeGestureRecognizer&)> action) {
    return std::make_shared<SwipeGestureRecognizer>(std::move(action));
}

Point SwipeGestureRecognizer::centroid() const {
    Point sum;
    const auto& t = trackedTouches();
    for (auto* x : t)
        sum = sum + x->windowLocation();
    // With no tracked touches this returns the zero point instead of dividing by zero.
    return t.empty() ? sum : sum * (1.0 / double(t.size()));
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch*>&, const Event&) {
    int n = int(trackedTouches().size());
    // A count of zero marks the first touch of an attempt, so fingers that land later do not
    // restart the clock.
    if (m_maxFingers == 0) m_startTime = now();
    m_maxFingers = std::max(m_maxFingers, n);
    // Taken again for each new finger, because an added finger shifts the centroid and would
    // otherwise look like travel.
    m_start = centroid();
    if (n > numberOfTouchesRequired) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch*>&, const Event&) {
    if (now() - m_startTime > maximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    // Keeps waiting, without failing, until the required number of fingers has been down.
    if (m_maxFingers != numberOfTouchesRequired) return;
    Point d = centroid() - m_start;
    // Along a direction, mostly straight (within about 27° of it).
    auto along = [&](unsigned dir) -> bool {
        double main = 0, off = 0;
        switch (dir) {
        case SwipeDirectionRight:
            main = d.x;
            off = d.y;
            break;
        case SwipeDirectionLeft:
            main = -d.x;
            off = d.y;
            break;
        case SwipeDirectionDown:
            main = d.y;
            off = d.x;
            break;
        case SwipeDirectionUp:
            main = -d.y;
            off = d.x;
            break;
        }
        // A move of (60, 25) counts as right since 25 is at most 30; (60, 35) fits no direction
        // yet, so the gesture stays undecided.
        return main >= minimumDistance && std::abs(off) <= main / 2;
    };
    for (unsigned dir : {SwipeDirectionRight, SwipeDirectionLeft, SwipeDirectionUp, SwipeDirectionDown}) {
        if (along(dir)) {
            // A clear stroke in a direction that is not allowed fails at once, so the finger
            // cannot turn back into an allowed one.
            if (direction & dir)
                setState(GestureStateRecognized);
            else
                setState(GestureState::Failed);
            return;
        }
    }
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch*>&, const Event&) {
    // Recognition happens in touchesMoved, so a lift handled here means the stroke fell short.
    setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    setState(GestureState::Failed);
}

void SwipeGestureRecognizer::reset() {
    m_start = {};
    m_startTime = 0;
    m_maxFingers = 0;
}

} // namespace platform::ui
