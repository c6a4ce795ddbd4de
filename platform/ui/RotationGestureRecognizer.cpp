/*
 * Turns the line between the first two tracked touches into a rotation. touchesBegan records the
 * starting angle, each move adds its signed change to m_turned, and the reported rotation is that
 * total less m_base. Moves below the hysteresis add to the total without a state change, so the
 * first reported rotation already includes them. reset clears the totals for the next gesture.
 */
#include "platform/ui/RotationGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace platform::ui {

RotationGestureRecognizer::RotationGestureRecognizer(std::function<void(RotationGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            action(static_cast<RotationGestureRecognizer&>(g));
        });
}

std::shared_ptr<RotationGestureRecognizer>
RotationGestureRecognizer::create(std::function<void(RotationGestureRecognizer&)> action) {
    return std::make_shared<RotationGestureRecognizer>(std::move(action));
}

double RotationGestureRecognizer::angle() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

// Shifts the base and leaves the total alone: with 0.5 turned, setting 0 makes the base 0.5, and a
// total of 0.6 then reads as 0.1.
void RotationGestureRecognizer::setRotation(double radians) {
    m_base = m_turned - radians;
    m_rotation = radians;
}

void RotationGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    std::vector<Touch*> added(touches);
    // Only touches from this call are dropped, newest first, so the pair already being measured
    // stays.
    while (trackedTouches().size() > 2 && !added.empty()) {
        ignoreTouch(added.back());
        added.pop_back();
    }
    if (trackedTouches().size() == 2) {
        m_lastAngle = angle();
        m_lastTime = now();
    }
}

void RotationGestureRecognizer::touchesMoved(const std::vector<Touch*>&, const Event&) {
    if (trackedTouches().size() < 2) return;
    double a = angle();
    double d = a - m_lastAngle;
    // atan2 jumps at half a turn. Going from 3.1 to -3.1 gives -6.2, which becomes about 0.083,
    // the short way round.
    while (d > M_PI)
        d -= 2 * M_PI;
    while (d <= -M_PI)
        d += 2 * M_PI;
    m_lastAngle = a;
    m_turned += d;
    double r = m_turned - m_base;
    double dt = now() - m_lastTime;
    double v = dt > 0 ? (r - m_rotation) / dt : 0;
    m_lastTime = now();
    if (state() == GestureState::Possible) {
        if (std::abs(r) >= hysteresis) {
            m_velocity = v;
            m_rotation = r;
            setState(GestureState::Began);
        }
        return;
    }
    if (state() != GestureState::Began && state() != GestureState::Changed) return;
    m_velocity = v;
    m_rotation = r;
    setState(GestureState::Changed);
}

void RotationGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
        return;
    }
    // Before the gesture has begun, lifting one of two fingers leaves it possible; it fails once
    // no tracked touch would remain.
    if (trackedTouches().size() <= touches.size()) setState(GestureState::Failed);
}

void RotationGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void RotationGestureRecognizer::reset() {
    m_lastAngle = 0;
    m_turned = 0;
    m_base = 0;
    m_rotation = 0;
    m_velocity = 0;
    m_lastTime = 0;
}

} // namespace platform::ui
