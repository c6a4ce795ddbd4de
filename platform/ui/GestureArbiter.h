#pragma once
// Decides between the gesture recognisers of one window: which may leave the Possible
// state (failure requirements, delegate vetoes, simultaneous recognition), which fail
// because another recognised, which touches of views get cancelled, and when finished
// recognisers are reset.

#include "platform/ui/GestureRecognizer.h"

#include <memory>
#include <vector>

namespace platform::ui {

class Window;
class Touch;

class GestureArbiter {
public:
    explicit GestureArbiter(Window* window) : m_window(window) {}

    // A touch came down: attach the recognisers of its hit view and the view's ancestors.
    void attach(Touch* touch);
    // A recogniser asks to leave Possible for `state` (Began or Ended).
    void requestTransition(GestureRecognizer* g, GestureState state);
    // A recogniser reached Ended, Cancelled or Failed.
    void finished(GestureRecognizer* g);
    // Whether a recogniser of the touch that delays its touches is still undecided.
    static bool undecided(const Touch* t, bool began);

    void beginDispatch() { ++m_dispatching; }
    void endDispatch();
    // Resets recognisers that finished (after the event that finished them).
    void flushResets();
    const std::vector<GestureRecognizerPtr>& active() const { return m_active; }
    void forget(GestureRecognizer* g);
    // Fails undecided recognisers that have lost all their touches and wait for nothing.
    void failAbandoned();

private:
    enum class Decision { Proceed, Wait, Fail };
    Decision evaluate(GestureRecognizer* g);
    bool involved(const GestureRecognizer* g) const;
    static bool simultaneous(GestureRecognizer* a, GestureRecognizer* b);
    static bool prevents(const GestureRecognizer* winner, const GestureRecognizer* loser);
    bool mustWaitFor(GestureRecognizer* g, GestureRecognizer* other) const;
    void proceed(GestureRecognizer* g, GestureState state);
    void reevaluateWaiting();
    void reset(GestureRecognizer* g);

    Window* m_window;
    std::vector<GestureRecognizerPtr> m_active;
    std::vector<GestureRecognizerPtr> m_toReset;
    int m_dispatching = 0;
    bool m_resetPosted = false;
};

} // namespace platform::ui
