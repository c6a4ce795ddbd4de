/*
 * Plays the queued steps in order: the completion of one step starts the next index, and passing
 * the end finishes the run. With an empty queue the completion is called straight away.
 */
#include "ui/VRGroupAnimation.h"

#include "platform/ui/View.h"

namespace tintora {

void VRGroupAnimation::addAnimationWithDuration(double sec, std::function<void()> animation) {
    m_animations.push_back(Animations::initWithDuration(sec, std::move(animation)));
}

void VRGroupAnimation::startAnimations(std::function<void()> completion) {
    executeAnimationBlockAtIndex(0, std::move(completion));
}

void VRGroupAnimation::executeAnimationBlockAtIndex(std::size_t index, std::function<void()> completion) {
    if (index >= m_animations.size()) {
        // Emptied before the completion runs, so that callback can queue and start a new run.
        m_animations.clear();
        if (completion) completion();
        return;
    }
    // The shared pointer captured below keeps the step alive even if the list changes meanwhile.
    auto step = m_animations[index];
    std::weak_ptr<VRGroupAnimation> weak = weak_from_this();
    platform::ui::View::animateWithDuration(
        step->sec,
        [step] {
            if (step->animationBlock) step->animationBlock();
        },
        [weak, index, completion](bool) {
            if (auto self = weak.lock()) self->executeAnimationBlockAtIndex(index + 1, completion);
        });
}

} // namespace tintora
