#pragma once
// Groups the animations started between `begin` and `commit`: the completion block runs
// once every one of them has finished (on the next turn when none was started).
// Transactions nest; `disableActions` suppresses implicit animation inside.

#include <functional>

namespace platform::ui {

class AnimationTransaction {
public:
    static void begin();
    static void commit();
    static void setCompletionBlock(std::function<void()> completion);
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    static double animationDuration(); // 0 when none set

    // The animation engine reports each started and finished animation.
    static int retainForCurrent(); // returns a ticket (0 when no transaction is open)
    static void release(int ticket);
};

} // namespace platform::ui
