/*
 * Answers an animator's questions about the two controllers of a transition and reports its end
 * once. Both frames are the container's whole bounds.
 */
#include "platform/ui/TransitionContext.h"

namespace platform::ui {

TransitionContext::TransitionContext(ViewPtr container, ViewControllerPtr from, ViewControllerPtr to,
                                     bool animated, std::function<void(bool)> onComplete)
    : m_container(std::move(container)), m_from(std::move(from)), m_to(std::move(to)), m_animated(animated),
      m_onComplete(std::move(onComplete)) {}

ViewPtr TransitionContext::viewForKey(TransitionKey key) const {
    auto vc = viewControllerForKey(key);
    return vc ? vc->view() : nullptr;
}

Rect TransitionContext::initialFrameForViewController(const ViewController* vc) const {
    // Just the leaving controller has a starting frame; the arriving one, like any other, gets a
    // zero rect.
    if (vc == m_from.get() && m_container) return m_container->bounds();
    return Rect::zero();
}

Rect TransitionContext::finalFrameForViewController(const ViewController* vc) const {
    if (vc == m_to.get() && m_container) return m_container->bounds();
    return Rect::zero();
}

void TransitionContext::completeTransition(bool didComplete) {
    if (m_completed) return;
    m_completed = true;
    // The callback is moved to a local first, so whatever it captured is released after this call
    // and no member is touched once it has run.
    auto fn = std::move(m_onComplete);
    m_onComplete = nullptr;
    if (fn) fn(didComplete);
}

} // namespace platform::ui
