/*
 * Settles which gesture recognisers of a window may recognise when several see the same touches.
 * attach links a new touch to the recognisers from its hit view upwards; when one asks to leave
 * Possible, evaluate chooses between going ahead, waiting in m_pending and failing. proceed fails
 * the losers, and finished queues decided recognisers in m_toReset and, after a failure or
 * cancellation, looks again at the waiting ones. Resets come later, from the outermost endDispatch
 * or a posted run-loop turn, so a finished gesture stays in m_active and still counts against its
 * rivals until then.
 */
#include "platform/ui/GestureArbiter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

namespace {
bool inProgress(GestureState s) {
    return s == GestureState::Began || s == GestureState::Changed;
}
} // namespace

void GestureArbiter::attach(Touch* touch) {
    for (View* v = touch->view(); v; v = v->superview()) {
        // Iterates over a copy because the delegate called below may add or remove recognisers on
        // the view.
        for (auto& g : std::vector<GestureRecognizerPtr>(v->gestureRecognizers())) {
            if (!g->isEnabled()) continue;
            GestureState s = g->state();
            // A decided recogniser takes no new touches until reset has put it back to Possible.
            if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed)
                continue;
            if (g->m_pending) continue; // already decided, waiting on others
            if (auto d = g->delegate.lock())
                if (!d->gestureRecognizerShouldReceiveTouch(g.get(), touch)) continue;
            touch->m_recognizers.push_back(g);
            g->m_touches.push_back(touch);
            if (std::find(m_active.begin(), m_active.end(), g) == m_active.end()) m_active.push_back(g);
        }
    }
}

// With `began` true only recognisers with delaysTouchesBegan count, otherwise only those with
// delaysTouchesEnded. One that waits in m_pending is still Possible and so counts as undecided.
bool GestureArbiter::undecided(const Touch* t, bool began) {
    for (auto& g : t->m_recognizers) {
        if (!g->m_view || !g->isEnabled()) continue;
        if (began ? !g->delaysTouchesBegan : !g->delaysTouchesEnded) continue;
        if (g->state() == GestureState::Possible) return true;
    }
    return false;
}

bool GestureArbiter::involved(const GestureRecognizer* g) const {
    return std::any_of(m_active.begin(), m_active.end(), [g](const auto& a) { return a.get() == g; });
}

// One delegate's yes is enough; each is asked with its own recogniser as the first argument.
bool GestureArbiter::simultaneous(GestureRecognizer* a, GestureRecognizer* b) {
    if (auto d = a->delegate.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b)) return true;
    if (auto d = b->delegate.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a)) return true;
    return false;
}

// Both sides have a say: the loser fails only if the winner can prevent it and it can be prevented
// by the winner.
bool GestureArbiter::prevents(const GestureRecognizer* winner, const GestureRecognizer* loser) {
    return winner->canPreventGestureRecognizer(loser) && loser->canBePreventedByGestureRecognizer(winner);
}

// The requirement can come from three places: g's own list, g's delegate, or the delegate of the
// other recogniser, which is asked with the arguments swapped.
bool GestureArbiter::mustWaitFor(GestureRecognizer* g, GestureRecognizer* other) const {
    for (auto& w : g->m_requiredToFail)
        if (w.lock().get() == other) return true;
    if (auto d = g->delegate.lock())
        if (d->gestureRecognizerShouldRequireFailureOfGestureRecognizer(g, other)) return true;
    if (auto d = other->delegate.lock())
        if (d->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(other, g)) return true;
    return false;
}

GestureArbiter::Decision GestureArbiter::evaluate(GestureRecognizer* g) {
    // Failure requirements: wait while a required recogniser is still undecided, fail once
    // it has recognised. One that takes no part in these touches counts as failed.
    std::vector<GestureRecognizer*> required;
    for (auto& w : g->m_requiredToFail)
        if (auto r = w.lock()) required.push_back(r.get());
    for (auto& o : m_active)
        if (o.get() != g && mustWaitFor(g, o.get()) &&
            std::find(required.begin(), required.end(), o.get()) == required.end())
            required.push_back(o.get());
    bool wait = false;
    for (auto* r : required) {
        if (!r->m_view || !r->isEnabled()) continue;
        GestureState s = r->state();
        // Failing outranks waiting: if one required recogniser is Possible and a later one has
        // Ended, the result is Fail even though `wait` is already set.
        if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended)
            return Decision::Fail;
        if (s == GestureState::Possible && involved(r)) wait = true;
    }
    // Returns before the delegate and the views are asked, so their shouldBegin answers are taken
    // when the wait is over and not at the first request.
    if (wait) return Decision::Wait;

    if (auto d = g->delegate.lock())
        if (!d->gestureRecognizerShouldBegin(g)) return Decision::Fail;
    if (g->m_view && !g->m_view->gestureRecognizerShouldBegin(g)) return Decision::Fail;
    // The touched views may keep their own gestures (a control keeps its taps).
    std::vector<View*> asked;
    for (auto* t : g->m_touches) {
        View* hv = t->view();
        // Several touches on one view ask it once, and g's own view was already asked above.
        if (!hv || hv == g->m_view || std::find(asked.begin(), asked.end(), hv) != asked.end()) continue;
        asked.push_back(hv);
        if (!hv->gestureRecognizerShouldBegin(g)) return Decision::Fail;
    }

    // A gesture already in progress keeps the touches unless both may run together.
    for (auto& o : m_active) {
        if (o.get() == g) continue;
        GestureState s = o->state();
        // Ended counts as well as in progress: a tap that has just recognised still blocks its
        // rivals until its reset takes it out of m_active.
        if ((inProgress(s) || s == GestureState::Ended) && !simultaneous(g, o.get()) && prevents(o.get(), g))
            return Decision::Fail;
    }
    return Decision::Proceed;
}

void GestureArbiter::requestTransition(GestureRecognizer* g, GestureState state) {
    // Callbacks further down may drop the last outside reference to g, so it is kept alive for the
    // whole call. This requires g to be owned by a shared_ptr.
    auto keep = g->shared_from_this();
    switch (evaluate(g)) {
    case Decision::Wait:
        g->m_pending = state;
        break;
    case Decision::Fail:
        g->m_pending.reset();
        g->applyState(GestureState::Failed);
        break;
    case Decision::Proceed:
        proceed(g, state);
        break;
    }
}

void GestureArbiter::proceed(GestureRecognizer* g, GestureState state) {
    auto keep = g->shared_from_this();
    g->m_pending.reset();
    // Recognisers that cannot run alongside fail, and so do those that wait for this one
    // to fail.
    for (auto& o : std::vector<GestureRecognizerPtr>(m_active)) {
        // Only undecided recognisers are failed here; a gesture already running alongside g is
        // left as it is.
        if (o.get() == g || o->state() != GestureState::Possible) continue;
        bool loses = mustWaitFor(o.get(), g) || (!simultaneous(g, o.get()) && prevents(g, o.get()));
        if (loses) {
            o->m_pending.reset();
            o->applyState(GestureState::Failed);
        }
    }
    // The touches are cancelled in their views before the state is applied, and so before g's
    // actions run.
    if (g->cancelsTouchesInView && m_window) {
        for (auto* t : m_window->activeTouchesAndHeld()) {
            bool mine = std::any_of(t->m_recognizers.begin(), t->m_recognizers.end(),
                                    [g](const auto& r) { return r.get() == g; });
            if (mine) m_window->cancelTouchInView(t);
        }
    }
    g->applyState(state);
}

void GestureArbiter::finished(GestureRecognizer* g) {
    auto keep = g->shared_from_this();
    // The same recogniser can be reported twice, for instance when one of its actions changes its
    // state again, but it is queued once.
    if (std::find(m_toReset.begin(), m_toReset.end(), keep) == m_toReset.end()) m_toReset.push_back(keep);
    // A Failed or Cancelled recogniser no longer holds others back, so those that waited on it may
    // now go ahead.
    if (g->state() == GestureState::Failed || g->state() == GestureState::Cancelled) reevaluateWaiting();
    if (m_dispatching == 0 && !m_resetPosted) {
        // Outside touch delivery (a timer decided): reset on the next turn, or at the next event.
        m_resetPosted = true;
        std::weak_ptr<bool> alive = m_window ? m_window->m_alive : std::weak_ptr<bool>();
        foundation::RunLoop::main().post([this, alive] {
            // The weak flag is tested before any member is touched, because the window may be gone
            // by the time this runs.
            if (alive.expired()) return;
            m_resetPosted = false;
            flushResets();
        });
    }
}

void GestureArbiter::reevaluateWaiting() {
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto& o : std::vector<GestureRecognizerPtr>(m_active)) {
            if (!o->m_pending) continue;
            auto d = evaluate(o.get());
            if (d == Decision::Wait) continue;
            // The wanted state is copied and the pending one cleared before acting, so nested
            // calls to this method do not carry out the same transition twice.
            GestureState s = *o->m_pending;
            o->m_pending.reset();
            if (d == Decision::Fail)
                o->applyState(GestureState::Failed);
            else
                proceed(o.get(), s);
            changed = true;
            // Applying a state can change m_active and the other pending decisions, so the scan
            // starts over with a fresh copy.
            break;
        }
    }
}

void GestureArbiter::endDispatch() {
    // Dispatches nest: after two beginDispatch calls the first endDispatch leaves the count at 1
    // and returns, and the second does the clean-up. Abandoned recognisers are failed first so
    // that the flush resets them too.
    if (--m_dispatching > 0) return;
    failAbandoned();
    flushResets();
}

void GestureArbiter::failAbandoned() {
    for (auto& g : std::vector<GestureRecognizerPtr>(m_active)) {
        // A recogniser with a valid timer is spared, since the timer can still decide it after its
        // touches have lifted.
        if (g->state() == GestureState::Possible && g->m_touches.empty() && !g->m_pending &&
            !(g->m_timer && g->m_timer->isValid()))
            g->applyState(GestureState::Failed);
    }
}

void GestureArbiter::flushResets() {
    // Loops because a reset may cause further recognisers to finish; those land in the emptied
    // m_toReset and are handled in the next round.
    while (!m_toReset.empty()) {
        auto list = std::move(m_toReset);
        m_toReset.clear();
        for (auto& g : list)
            reset(g.get());
    }
    if (m_window) m_window->releaseHeldTouches();
}

void GestureArbiter::reset(GestureRecognizer* g) {
    auto keep = g->shared_from_this();
    GestureState s = g->state();
    // Skips a recogniser that is no longer in a final state when its turn comes.
    if (s != GestureState::Ended && s != GestureState::Cancelled && s != GestureState::Failed) return;
    g->cancelTimer();
    // The link between touch and recogniser is kept on both sides, so g leaves each touch's list
    // before its own m_touches is cleared.
    for (auto* t : g->m_touches) {
        auto& rs = t->m_recognizers;
        rs.erase(std::remove_if(rs.begin(), rs.end(), [g](const auto& r) { return r.get() == g; }), rs.end());
    }
    if (m_window) m_window->detachRecognizer(g);
    g->m_touches.clear();
    g->m_pending.reset();
    // Set directly and not through applyState, so no action fires. The virtual reset() that
    // follows already sees Possible, with no touches and nothing pending.
    g->m_state = GestureState::Possible;
    g->reset();
    m_active.erase(std::remove(m_active.begin(), m_active.end(), keep), m_active.end());
}

// Drops the arbiter's shared references to g; its state and touch list stay as they are.
void GestureArbiter::forget(GestureRecognizer* g) {
    m_active.erase(
        std::remove_if(m_active.begin(), m_active.end(), [g](const auto& a) { return a.get() == g; }),
        m_active.end());
    m_toReset.erase(
        std::remove_if(m_toReset.begin(), m_toReset.end(), [g](const auto& a) { return a.get() == g; }),
        m_toReset.end());
}

} // namespace platform::ui
