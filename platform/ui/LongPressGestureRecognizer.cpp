/*
 * Recognises a press held in place by running a timer from the moment enough fingers are down.
 * Touches are kept in m_starts; the timer's callback moves the state from Possible to Began, after
 * which moves report Changed and a lift reports Ended. Before that, too much drift, an extra
 * finger or an early lift fails the gesture, unless the lift counts as one of the taps asked for
 * first.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

LongPressGestureRecognizer::LongPressGestureRecognizer(
    std::function<void(LongPressGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            // The cast relies on a target being called with the recognizer it was added to.
            action(static_cast<LongPressGestureRecognizer&>(g));
        });
}

std::shared_ptr<LongPressGestureRecognizer>
LongPressGestureRecognizer::create(std::function<void(LongPressGestureRecognizer&)> action) {
    return std::make_shared<LongPressGestureRecognizer>(std::move(action));
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    // Recorded before the state check, so fingers that land once the press has begun are tracked
    // too.
    for (auto* t : touches)
        m_starts.emplace_back(t, t->windowLocation());
    if (state() != GestureState::Possible) return;
    // Stops the wait left by a preceding tap, which would otherwise fail the gesture during the
    // press.
    cancelTimer();
    if (int(m_starts.size()) > numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    if (int(m_starts.size()) == numberOfTouchesRequired && m_taps >= numberOfTapsRequired) {
        m_pressing = true;
        startTimer(minimumPressDuration, [this] { pressed(); });
    }
}

void LongPressGestureRecognizer::pressed() {
    if (state() == GestureState::Possible && m_pressing) setState(GestureState::Began);
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event&) {
    if (state() == GestureState::Possible) {
        for (auto* t : touches) {
            auto it =
                std::find_if(m_starts.begin(), m_starts.end(), [t](const auto& s) { return s.first == t; });
            // Drift is measured from where the finger landed, not from its last position, so slow
            // creeping counts too. The limit applies only until the press begins.
            if (it != m_starts.end() && t->windowLocation().distanceTo(it->second) > allowableMovement) {
                cancelTimer();
                setState(GestureState::Failed);
                return;
            }
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    for (auto* t : touches)
        m_starts.erase(
            std::remove_if(m_starts.begin(), m_starts.end(), [t](const auto& s) { return s.first == t; }),
            m_starts.end());
    // The first finger to lift ends the press, even with others still down.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
        return;
    }
    if (state() != GestureState::Possible) return;
    cancelTimer();
    m_pressing = false;
    if (!m_starts.empty()) return;
    // With one tap required, the first lift raises m_taps from 0 to 1 and waits; the next touch
    // starts the press timer, and lifting that one early falls through to Failed.
    if (m_taps < numberOfTapsRequired) {
        // A preceding tap: wait briefly for the pressing touch.
        ++m_taps;
        startTimer(0.35, [this] { setState(GestureState::Failed); });
        return;
    }
    setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
    m_taps = 0;
    m_pressing = false;
    m_starts.clear();
}

} // namespace platform::ui
