/*
 * Runs the shrink and spring-back of a pressed view, with a lock that turns away new presses while
 * either is running. Each release raises a generation number, so callbacks from earlier animations
 * can tell they are out of date.
 */
#include "ui/PressAnimation.h"

namespace tintora {

using namespace platform::ui;

void PressAnimation::press(const std::shared_ptr<View>& view) {
    if (isAnimationLocked || !view) return;
    isAnimationLocked = true;
    const unsigned generation = m_generation;
    std::weak_ptr<View> weak = view;
    const double scale = animationScale;
    View::animateWithDuration(
        animationDuration,
        [weak, scale] {
            if (auto v = weak.lock()) v->setTransform(AffineTransform::scale(scale, scale));
        },
        [this, weak, generation](bool) {
            // The callback holds a bare this and checks only the view, so this object must live at
            // least as long as the view.
            if (weak.expired() || generation != m_generation) return;
            isAnimationLocked = false;
        });
}

void PressAnimation::release(const std::shared_ptr<View>& view, std::function<void()> completion) {
    if (!view) return;
    ++m_generation;
    view->removeAllAnimations();
    isAnimationLocked = false;
    isAnimationLocked = true;
    const unsigned generation = m_generation;
    std::weak_ptr<View> weak = view;
    View::animateWithDuration(
        animationDuration,
        [weak] {
            if (auto v = weak.lock()) v->setTransform(AffineTransform::identity());
        },
        [this, weak, generation, completion](bool) {
            if (weak.expired()) return;
            if (generation == m_generation) isAnimationLocked = false;
            // Runs even when a newer release has taken over the lock, but not once the view is
            // gone.
            if (completion) completion();
        });
}

} // namespace tintora
