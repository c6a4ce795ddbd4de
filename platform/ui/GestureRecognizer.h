#pragma once
// Gesture recognisers: small state machines fed with the touches of the view they are
// attached to (and of its descendants) before that view sees them.
//
// States as the platform has them: Possible → Began → Changed* → Ended | Cancelled for
// continuous gestures (pan, pinch, rotation, long press), Possible → Ended (recognised)
// for discrete ones (tap, swipe), and Possible → Failed when the touches do not make the
// gesture. The window arbitrates between recognisers that see the same touches: a
// recogniser that must wait for another one to fail stays undecided until it does, one
// that recognises makes the others fail unless both allow simultaneous recognition, and a
// recognised gesture cancels the touches of its view (`cancelsTouchesInView`).
// Targets are std::function callbacks, called on every state change except to Failed.

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {
class Timer;
}

namespace platform::ui {

using graphics::Point;
class View;
class Window;
class Touch;
class Event;
class GestureArbiter;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
// A discrete recogniser that has recognised its gesture is in the Ended state.
constexpr GestureState GestureStateRecognized = GestureState::Ended;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    virtual std::string className() const { return "UIGestureRecognizer"; }

    // Targets: each added action is called on every state change (not on failure).
    // Returns a token for `removeTarget`.
    int addTarget(Action action);
    void removeTarget(int token);
    void removeAllTargets();

    GestureState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Disabling cancels a gesture in progress (or fails an undecided one).
    void setEnabled(bool enabled);
    View* view() const { return m_view; }

    std::weak_ptr<GestureRecognizerDelegate> delegate;
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    bool delaysTouchesEnded = true;
    std::string name;

    // This recogniser recognises only once `other` has failed (it fails when `other` recognises).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the tracked touches (the last one when all have lifted), in `view`'s
    // coordinates (window coordinates for nullptr).
    virtual Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const;
    Point locationOfTouch(std::size_t index, const View* view) const;

    // ---- for subclasses (and recognisers of the app): the touch handlers and the state.
    virtual void touchesBegan(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch*>& touches, const Event& event);
    // Back to a fresh Possible state; called after the gesture ends, fails or is cancelled.
    virtual void reset();
    // Whether this recogniser, once recognised, makes `other` fail / can be made to fail by it.
    virtual bool canPreventGestureRecognizer(const GestureRecognizer* other) const {
        (void)other;
        return true;
    }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer* other) const {
        (void)other;
        return true;
    }
    // Moves the state machine. Transitions out of Possible are arbitrated: they may be held
    // back (a required recogniser is undecided) or turned into Failed.
    void setState(GestureState state);

    // True while a transition out of Possible waits for other recognisers to fail.
    bool isWaitingToRecognize() const { return m_pending.has_value(); }

protected:
    // The touches this recogniser tracks, in the order they came down.
    const std::vector<Touch*>& trackedTouches() const { return m_touches; }
    // Stops tracking a touch for the rest of its sequence.
    void ignoreTouch(Touch* touch);
    static double now();
    // A one-shot timer on the run-loop clock that is dropped by `reset()`.
    void startTimer(double seconds, std::function<void()> fn);
    void cancelTimer();

private:
    friend class GestureArbiter;
    friend class View;
    friend class Window;
    void applyState(GestureState state);
    void fireActions();
    GestureArbiter* arbiter() const;

    GestureState m_state = GestureState::Possible;
    std::optional<GestureState> m_pending;
    bool m_enabled = true;
    View* m_view = nullptr;
    std::vector<std::pair<int, Action>> m_actions;
    int m_nextToken = 1;
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    std::vector<Touch*> m_touches;
    Point m_lastLocation; // window coordinates, kept after the touches lift
    std::shared_ptr<foundation::Timer> m_timer;
    bool m_resetScheduled = false;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

} // namespace platform::ui
