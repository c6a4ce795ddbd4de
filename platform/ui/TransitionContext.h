#pragma once
// What a custom transition animator works with: the container view, the leaving and
// arriving controllers and their views, the frames they start and end with, and the call
// that ends the transition. The animator adds the arriving view to the container itself.

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace platform::ui {

enum class TransitionKey { From, To };

class TransitionContext {
public:
    TransitionContext(ViewPtr container, ViewControllerPtr from, ViewControllerPtr to, bool animated,
                      std::function<void(bool didComplete)> onComplete);

    ViewPtr containerView() const { return m_container; }
    ViewControllerPtr viewControllerForKey(TransitionKey key) const {
        return key == TransitionKey::From ? m_from : m_to;
    }
    ViewPtr viewForKey(TransitionKey key) const;
    Rect initialFrameForViewController(const ViewController* vc) const;
    Rect finalFrameForViewController(const ViewController* vc) const;
    bool isAnimated() const { return m_animated; }
    bool isInteractive() const { return m_interactive; }

    // Interactive transitions: the driver reports progress, then finishes or cancels.
    void setInteractive(bool on) { m_interactive = on; }
    void updateInteractiveTransition(double percent) { m_percent = percent; }
    void finishInteractiveTransition() { m_cancelled = false; }
    void cancelInteractiveTransition() { m_cancelled = true; }
    double percentComplete() const { return m_percent; }
    bool transitionWasCancelled() const { return m_cancelled; }

    // Ends the transition; only the first call counts.
    void completeTransition(bool didComplete);
    bool isCompleted() const { return m_completed; }

private:
    ViewPtr m_container;
    ViewControllerPtr m_from, m_to;
    bool m_animated;
    bool m_interactive = false;
    bool m_cancelled = false;
    bool m_completed = false;
    double m_percent = 0;
    std::function<void(bool)> m_onComplete;
};

} // namespace platform::ui
