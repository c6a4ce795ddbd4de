#pragma once
// The app's one way out. When the app ends (its window closed, Ctrl+Q, a termination signal),
// the main thread has already let the app save its work; then every background queue (the
// global pool and every serial queue) is told to stop: no new task is taken, queued tasks are
// dropped, and the tasks still running are waited for, up to a bound. Long background work
// (a library scan, programs built ahead) asks `requested()` between its steps and stops early.
//
// A task still running when the bound passes cannot be stopped (it may be inside the GL
// driver's compiler, or blocked in a system call). The process then ends at once, without
// running the destructors of static objects: those the task still uses (its own function-local
// statics, the driver's) would go from under it. When every task has ended, the process ends
// the ordinary way.

#include <string>
#include <vector>

namespace platform::foundation {

class Shutdown {
public:
    // How long the end waits for background tasks that are still running, unless set.
    static constexpr double kWorkerBoundSeconds = 2.0;
    static double workerBoundSeconds();
    // Tests shorten the wait (0: not at all).
    static void setWorkerBoundSeconds(double seconds);

    // True once the app has begun to end. Any thread.
    static bool requested();
    // Marks the app as ending. Safe in a signal handler.
    static void request();

    struct Outcome {
        // Labels of the queues whose task was still running when the bound passed.
        std::vector<std::string> abandoned;
        bool clean() const { return abandoned.empty(); }
    };
    // Stops every background queue and then marks the app as ending: queued tasks are dropped
    // and the running ones waited for, up to the bound (real time). Main thread, once the app
    // has terminated; later background work is dropped when it is posted.
    static Outcome stopBackgroundWork();
    // True once stopBackgroundWork has begun: the queues take no more work. Work whose release
    // must run on a queue (a GL object on its context's thread) is left to the process's end
    // from then on, rather than posted to be refused. Any thread.
    static bool backgroundWorkStopped();

    // The end of the process with `status`: stops the background work; when a task could not
    // be stopped, says so and ends the process here (std::_Exit after flushing the log and the
    // standard streams); otherwise returns `status` for main to return.
    static int endProcess(int status);

    // Tests only: forgets that the app is ending (queues stopped stay stopped) and restores
    // the bound.
    static void resetForTesting();
};

} // namespace platform::foundation
