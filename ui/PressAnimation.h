#pragma once
// The press look shared by the highlightable tiles and cells: shrink to `animationScale`
// while the finger is down, spring back when it lifts. A press does not start while an
// animation runs; a release always runs, cutting a press short.

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace tintora {

class PressAnimation {
public:
    static constexpr double kScale = 0.95;
    static constexpr double kDuration = 0.1;

    double animationScale = kScale;
    double animationDuration = kDuration;
    bool isAnimationLocked = false;
    bool shouldTriggerDelegate = false;

    void press(const std::shared_ptr<platform::ui::View>& view);
    // `completion` runs when the spring-back ends (not when a running animation keeps the
    // release from starting).
    void release(const std::shared_ptr<platform::ui::View>& view, std::function<void()> completion = {});

private:
    // Animations started before the latest release must not clear the release's lock.
    unsigned m_generation = 0;
};

} // namespace tintora
