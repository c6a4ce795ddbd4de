/*
 * Packs a duration in seconds and a block into a shared step, without running the block.
 */
#include "ui/Animations.h"

namespace tintora {

std::shared_ptr<Animations> Animations::initWithDuration(double sec, std::function<void()> animationBlock) {
    auto step = std::make_shared<Animations>();
    step->sec = sec;
    step->animationBlock = std::move(animationBlock);
    return step;
}

} // namespace tintora
