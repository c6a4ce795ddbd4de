#pragma once
// One step of a VRGroupAnimation: a duration and the changes to animate.

#include <functional>
#include <memory>

namespace tintora {

class Animations {
public:
    static std::shared_ptr<Animations> initWithDuration(double sec, std::function<void()> animationBlock);
    double getDuration() const { return sec; }
    const std::function<void()>& getAnimationBlock() const { return animationBlock; }

    double sec = 0;
    std::function<void()> animationBlock;
};

} // namespace tintora
