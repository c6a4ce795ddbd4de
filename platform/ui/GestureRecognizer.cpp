/*
 * Runs the state machine shared by gesture recognisers, along with their targets, touch list and
 * timer. Subclasses override the touch handlers and call setState, which filters out illegal moves
 * and sends a step out of Possible through the window's arbiter when there is one. The arbiter, or
 * setState itself, then calls applyState, which stores the state, fires the actions and reports a
 * final state so that a reset follows. Between the final state and that reset, setState changes
 * nothing.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureArbiter.h"
#include "platform/ui/InteractionProbe.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

using foundation::RunLoop;

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() {
    if (m_timer) m_timer->invalidate();
}

int GestureRecognizer::addTarget(Action action) {
    int token = m_nextToken++;
    m_actions.emplace_back(token, std::move(action));
    return token;
}

// An unknown token removes nothing. Tokens count up from 1 and are not handed out again after
// removal.
void GestureRecognizer::removeTarget(int token) {
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(),
                                   [token](const auto& a) { return a.first == token; }),
                    m_actions.end());
}

void GestureRecognizer::removeAllTargets() {
    m_actions.clear();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    if (!enabled) {
        // The gesture is closed while the recogniser still counts as enabled. An idle one,
        // Possible with no touches and nothing pending, has nothing to close and only changes the
        // flag.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            setState(GestureState::Cancelled);
        else if (m_state == GestureState::Possible && (!m_touches.empty() || m_pending))
            setState(GestureState::Failed);
    }
    m_enabled = enabled;
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // A recogniser that required itself would find itself Possible and wait without end. The list
    // holds weak references, so a requirement does not keep the other recogniser alive.
    if (!other || other.get() == this) return;
    m_requiredToFail.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point p = m_lastLocation;
    if (!m_touches.empty()) {
        // The average in window coordinates: touches at (10, 20) and (30, 40) sum to (40, 60), and
        // times 0.5 that gives (20, 30).
        Point sum;
        for (auto* t : m_touches)
            sum = sum + t->windowLocation();
        p = sum * (1.0 / double(m_touches.size()));
    }
    return view ? view->convertPointFrom(p, nullptr) : p;
}

std::size_t GestureRecognizer::numberOfTouches() const {
    return m_touches.size();
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    // An index past the last touch gives the centroid instead.
    if (index >= m_touches.size()) return locationInView(view);
    return m_touches[index]->locationInView(view);
}

// The base handlers decide nothing; a subclass tracks its gesture here and reports it with
// setState.
void GestureRecognizer::touchesBegan(const std::vector<Touch*>&, const Event&) {}
void GestureRecognizer::touchesMoved(const std::vector<Touch*>&, const Event&) {}
void GestureRecognizer::touchesEnded(const std::vector<Touch*>&, const Event&) {}
void GestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {}
void GestureRecognizer::reset() {}

// Null while the recogniser has no view or its view is in no window; callers then apply states
// without arbitration.
GestureArbiter* GestureRecognizer::arbiter() const {
    if (!m_view || !m_view->window()) return nullptr;
    return &m_view->window()->gestureArbiter();
}

void GestureRecognizer::setState(GestureState state) {
    // Uses weak_from_this because, unlike shared_from_this, it does not throw for a recogniser
    // that no shared_ptr owns.
    auto keep = weak_from_this().lock();
    GestureState old = m_state;
    bool terminal =
        old == GestureState::Ended || old == GestureState::Cancelled || old == GestureState::Failed;
    if (terminal) return; // decided; nothing changes until the reset
    if (m_pending) {
        // Waiting on other recognisers: failing or ending is remembered, the rest waits.
        if (state == GestureState::Failed || state == GestureState::Cancelled) {
            m_pending.reset();
            applyState(GestureState::Failed);
        } else if (state == GestureState::Ended) {
            // A gesture that began and ended during the wait goes straight to Ended once it is let
            // through, without firing for Began.
            m_pending = GestureState::Ended;
        }
        return;
    }
    // From Possible, Changed is ignored and Cancelled becomes Failed, so targets hear nothing of a
    // gesture that never began. Once begun it is the reverse: Failed becomes Cancelled, and
    // targets learn that it stopped.
    if (old == GestureState::Possible) {
        if (state == GestureState::Began || state == GestureState::Ended) {
            if (!m_enabled) return;
            if (auto* a = arbiter())
                a->requestTransition(this, state);
            else
                applyState(state);
        } else if (state == GestureState::Failed || state == GestureState::Cancelled) {
            applyState(GestureState::Failed);
        }
        return;
    }
    // Began or Changed
    if (state == GestureState::Changed || state == GestureState::Ended || state == GestureState::Cancelled)
        applyState(state);
    else if (state == GestureState::Failed)
        applyState(GestureState::Cancelled);
}

void GestureRecognizer::applyState(GestureState state) {
    auto keep = weak_from_this().lock();
    m_state = state;
    if (state != GestureState::Failed && state != GestureState::Possible) fireActions();
    // m_state is read again because an action may have called setState; a Began whose action
    // cancels the gesture is already Cancelled here.
    if (m_state == GestureState::Ended || m_state == GestureState::Cancelled ||
        m_state == GestureState::Failed) {
        if (auto* a = arbiter()) {
            a->finished(this);
        } else if (keep) {
            // Not in a window: nothing else to arbitrate; start afresh on the next turn.
            std::weak_ptr<GestureRecognizer> weak = keep;
            RunLoop::main().post([weak] {
                auto g = weak.lock();
                if (!g) return;
                // The state is checked again because two such posts can be queued; the second
                // finds Possible and does nothing.
                if (g->m_state == GestureState::Ended || g->m_state == GestureState::Cancelled ||
                    g->m_state == GestureState::Failed) {
                    g->cancelTimer();
                    g->m_touches.clear();
                    g->m_pending.reset();
                    g->m_state = GestureState::Possible;
                    g->reset();
                }
            });
        }
    }
}

void GestureRecognizer::fireActions() {
    // While the probe is active no action runs. A recogniser with targets is only noted, at Began
    // or Ended, so Changed and Cancelled leave no note.
    if (InteractionProbe::active()) {
        if (!m_actions.empty() && (m_state == GestureState::Began || m_state == GestureState::Ended))
            InteractionProbe::noteGesture(m_view);
        return;
    }
    // Works on a copy so that an action may add or remove targets; one removed during the round is
    // still called in it.
    auto actions = m_actions;
    for (auto& [token, action] : actions)
        if (action) action(*this);
}

// Removes the link on both sides. If this was the last touch and nothing is pending or timed,
// failAbandoned fails the recogniser at the end of the dispatch.
void GestureRecognizer::ignoreTouch(Touch* touch) {
    m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), touch), m_touches.end());
    auto& rs = touch->m_recognizers;
    rs.erase(std::remove_if(rs.begin(), rs.end(), [this](const auto& r) { return r.get() == this; }),
             rs.end());
}

double GestureRecognizer::now() {
    return RunLoop::main().now();
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> fn) {
    // There is one timer per recogniser, so starting a new one drops the old. The callback holds a
    // weak reference and does nothing once the recogniser is gone.
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = RunLoop::main().schedule(seconds, [weak, fn = std::move(fn)] {
        if (auto g = weak.lock()) {
            // Cleared before fn runs, so a timer that fn starts is kept.
            g->m_timer.reset();
            fn();
        }
    });
}

void GestureRecognizer::cancelTimer() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

} // namespace platform::ui
