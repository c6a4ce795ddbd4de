#pragma once
// View animations run one after another, then a completion. Empty again after each run.
// Made with `create()`: a run holds the group only weakly, so dropping it stops the run.

#include "ui/Animations.h"

#include <functional>
#include <memory>
#include <vector>

namespace tintora {

class VRGroupAnimation : public std::enable_shared_from_this<VRGroupAnimation> {
public:
    static std::shared_ptr<VRGroupAnimation> create() { return std::make_shared<VRGroupAnimation>(); }

    void addAnimationWithDuration(double sec, std::function<void()> animation);
    void startAnimations(std::function<void()> completion = {});
    void executeAnimationBlockAtIndex(std::size_t index, std::function<void()> completion);

    std::vector<std::shared_ptr<Animations>>& arrAnimations() { return m_animations; }

private:
    std::vector<std::shared_ptr<Animations>> m_animations;
};

} // namespace tintora
