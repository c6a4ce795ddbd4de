/*
 * Follows the distance between two fingers and reports it as a scale against a baseline distance,
 * along with the rate of change. The baseline is set when a pair forms and moved when a caller
 * sets the scale; moves then divide the current distance by it. Scale, velocity and time are
 * stored before each state change on a move, so a reader of the new state sees matching values.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace platform::ui {

PinchGestureRecognizer::PinchGestureRecognizer(std::function<void(PinchGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            action(static_cast<PinchGestureRecognizer&>(g));
        });
}

std::shared_ptr<PinchGestureRecognizer>
PinchGestureRecognizer::create(std::function<void(PinchGestureRecognizer&)> action) {
    return std::make_shared<PinchGestureRecognizer>(std::move(action));
}

double PinchGestureRecognizer::distance() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    return t[0]->windowLocation().distanceTo(t[1]->windowLocation());
}

void PinchGestureRecognizer::setScale(double s) {
    double d = distance();
    // Moves the baseline so that the current distance equals s: at 240 points, setting 1 makes the
    // baseline 240, and a move to 264 then gives 1.1.
    if (s > 0 && d > 0) m_startDistance = d / s;
    m_scale = s;
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    std::vector<Touch*> added(touches);
    while (trackedTouches().size() > 2 && !added.empty()) {
        ignoreTouch(added.back());
        added.pop_back();
    }
    if (trackedTouches().size() == 2) {
        // A new pair: distances are measured from here on, keeping the scale reached.
        double d = distance();
        // With a scale of 1.5 and fingers 150 apart the baseline becomes 100, so the scale carries
        // on from 1.5.
        m_startDistance = m_scale > 0 && d > 0 ? d / m_scale : d;
        m_lastTime = now();
    }
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch*>&, const Event&) {
    if (trackedTouches().size() < 2 || m_startDistance <= 0) return;
    double d = distance();
    if (state() == GestureState::Possible) {
        // The baseline times the scale is the distance at which the pair started, so the threshold
        // is in points: from 100, the pinch begins at 96 or 104.
        if (std::abs(d - m_startDistance * m_scale) >= hysteresis) {
            double s = d / m_startDistance;
            double dt = now() - m_lastTime;
            m_velocity = dt > 0 ? (s - m_scale) / dt : 0;
            m_scale = s;
            m_lastTime = now();
            setState(GestureState::Began);
        }
        return;
    }
    if (state() != GestureState::Began && state() != GestureState::Changed) return;
    double s = d / m_startDistance;
    double dt = now() - m_lastTime;
    // A second move at the same instant keeps the last velocity.
    if (dt > 0) m_velocity = (s - m_scale) / dt;
    m_scale = s;
    m_lastTime = now();
    setState(GestureState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
        return;
    }
    // Before the pinch begins, lifting one of two fingers leaves it possible, so another finger
    // can form a new pair.
    if (trackedTouches().size() <= touches.size()) setState(GestureState::Failed);
}

void PinchGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void PinchGestureRecognizer::reset() {
    m_startDistance = 0;
    m_scale = 1;
    m_velocity = 0;
    m_lastTime = 0;
}

} // namespace platform::ui
