#pragma once
// Dispatch queues: the main queue (the main run loop), a global pool of worker threads
// with priorities, and named serial queues. Delays always run on the main run loop's
// clock, so they follow the virtual clock in tests. `waitForBackgroundWork()` lets a
// test wait for the pool and every serial queue to go idle instead of sleeping.
//
// A pool task never waits for another pool task (the pool is small: two threads on a
// two-core machine); asynchronous work hands its answer back through a QueueRef instead.
// A task that throws is logged with its queue's label and the worker carries on.

#include <functional>
#include <memory>
#include <string>

namespace platform::foundation::dispatch {

enum class Priority { Background, Low, Default, High, UserInteractive };

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(std::function<void()> fn) = 0;
    // Runs `fn` on this queue after `seconds` on the main run loop's clock.
    void after(double seconds, std::function<void()> fn);
    // Runs `fn` on this queue and waits for it. On the main queue from the main thread
    // it runs at once.
    virtual void sync(std::function<void()> fn);
    virtual const std::string& label() const = 0;
    virtual bool isCurrent() const = 0;

protected:
    friend class QueueRef;
    // Queues owned through a shared_ptr return it here so delayed work can check that the
    // queue still exists; process-lifetime queues return an empty pointer.
    virtual std::weak_ptr<Queue> weakSelf() { return {}; }
    virtual bool livesForTheProcess() const { return true; }
};

// A queue held without keeping it alive, for handing an answer back to whoever asked:
// work posted to a serial queue that has gone in the meantime is dropped.
class QueueRef {
public:
    // The queue running the calling code: the main queue on the main thread, a pool or
    // serial queue from its own tasks, and the default global queue on any other thread
    // (a network thread, a test's own thread).
    static QueueRef current();
    explicit QueueRef(Queue& queue);

    void async(std::function<void()> fn) const;
    // True when the calling code runs on this queue.
    bool isCurrent() const;

private:
    QueueRef() = default;
    Queue* m_lasting = nullptr; // a process-lifetime queue
    std::weak_ptr<Queue> m_owned;
};

Queue& main();
Queue& global(Priority priority = Priority::Default);
// A serial queue: one task at a time, in submission order, on its own thread.
std::shared_ptr<Queue> makeSerial(const std::string& label);

// Blocks until the global pool and every serial queue have no queued or running work.
// Work that those tasks post to the main queue is not run; call RunLoop::main().runDue()
// (or `settle()`) for that.
void waitForBackgroundWork();

// Alternates waiting for background work and running due main-queue work until both are
// idle (bounded, so a self-rescheduling task cannot hang a test).
void settle(int maxRounds = 1000);

} // namespace platform::foundation::dispatch
