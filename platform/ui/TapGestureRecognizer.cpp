/*
 * Counts taps from raw touches: touchesBegan notes where each finger lands, touchesMoved fails the
 * gesture when one strays, and touchesEnded closes a tap once no finger is left down. Between the
 * taps of a multi-tap a timer runs, which the next touch cancels. The counters carry over from
 * touch to touch until reset() clears them.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

namespace {
// A later tap of a multi-tap must land this close to the first one.
constexpr double kTapSlop = 45;
} // namespace

TapGestureRecognizer::TapGestureRecognizer(std::function<void(TapGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            action(static_cast<TapGestureRecognizer&>(g));
        });
}

std::shared_ptr<TapGestureRecognizer>
TapGestureRecognizer::create(std::function<void(TapGestureRecognizer&)> action) {
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    cancelTimer(); // the next tap came in time
    for (auto* t : touches) {
        // Only the very first finger of the first tap sets the reference point; a second finger in
        // the same batch finds m_starts filled and leaves it alone.
        if (m_taps == 0 && m_down == 0 && m_starts.empty()) m_firstTapLocation = t->windowLocation();
        if (m_taps > 0 && t->windowLocation().distanceTo(m_firstTapLocation) > kTapSlop) {
            setState(GestureState::Failed);
            return;
        }
        m_starts.emplace_back(t, t->windowLocation());
        ++m_down;
    }
    // Fingers may land one after another, so the peak is kept: too many fail at once, too few can
    // only be judged when all have lifted.
    m_maxFingers = std::max(m_maxFingers, m_down);
    if (m_maxFingers > numberOfTouchesRequired) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event&) {
    for (auto* t : touches) {
        auto it = std::find_if(m_starts.begin(), m_starts.end(), [t](const auto& s) { return s.first == t; });
        if (it != m_starts.end() && t->windowLocation().distanceTo(it->second) > allowableMovement) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    // A finger may lift somewhere other than its last reported move, so the distance check runs
    // once more before its starting point is erased.
    touchesMoved(touches, event);
    if (state() != GestureState::Possible) return;
    for (auto* t : touches) {
        m_starts.erase(
            std::remove_if(m_starts.begin(), m_starts.end(), [t](const auto& s) { return s.first == t; }),
            m_starts.end());
        --m_down;
    }
    if (m_down > 0) return;
    m_down = 0;
    if (m_maxFingers != numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    ++m_taps;
    m_maxFingers = 0;
    if (m_taps >= numberOfTapsRequired) {
        setState(GestureStateRecognized);
    } else {
        startTimer(maximumTapInterval, [this] { setState(GestureState::Failed); });
    }
}

void TapGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    setState(GestureState::Failed);
}

void TapGestureRecognizer::reset() {
    m_taps = 0;
    m_maxFingers = 0;
    m_down = 0;
    m_starts.clear();
}

} // namespace platform::ui
