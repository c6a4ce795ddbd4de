#pragma once
// Builds programs ahead of their first use, off the calling thread: on a serial queue of its
// own, in a context of its own in the share group that will use them. Each goes into the
// group's shared programs (GLProgram::shared), so the screens that ask for them later build
// none. A software driver spends tens of milliseconds on each program it builds; done here,
// that time is spent while the user is still on another screen.
//
// Cancelling (or letting go of the last handle) starts no further program: the one being
// built is finished, the context is let go on the queue, and `cancel` returns once the
// queue is idle. The app cancels it as it quits.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::foundation::dispatch {
class Queue;
}

namespace platform::gl {

class GLContext;
class GLShareGroup;

class GLProgramWarmUp {
public:
    // `group` is asked for on the queue (making the group may itself cost a context); a null
    // group builds nothing. Returns at once.
    static std::shared_ptr<GLProgramWarmUp> start(std::function<std::shared_ptr<GLShareGroup>()> group,
                                                  std::vector<std::string> programNames);
    ~GLProgramWarmUp();
    GLProgramWarmUp(const GLProgramWarmUp&) = delete;
    GLProgramWarmUp& operator=(const GLProgramWarmUp&) = delete;

    void cancel();
    // Programs the warm-up has built and shared so far (valid ones only).
    std::size_t builtCount() const { return m_state->built.load(); }
    bool isCancelled() const { return m_state->cancelled.load(); }
    // True once every program was tried, or the warm-up was cancelled.
    bool isFinished() const { return m_state->finished.load(); }

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
        std::atomic<std::size_t> built{0};
        std::shared_ptr<GLContext> context; // queue only
    };
    GLProgramWarmUp() = default;
    std::shared_ptr<State> m_state;
    std::shared_ptr<foundation::dispatch::Queue> m_queue;
};

} // namespace platform::gl
