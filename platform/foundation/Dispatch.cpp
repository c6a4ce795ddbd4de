#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NetworkActivity.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::foundation::dispatch {

namespace {

// Counts queued-or-running background tasks across every queue.
struct Tracker {
    std::mutex mutex;
    std::condition_variable cv;
    long pending = 0;
    void add() {
        std::lock_guard lock(mutex);
        ++pending;
    }
    void done() {
        {
            std::lock_guard lock(mutex);
            --pending;
        }
        cv.notify_all();
    }
    void waitIdle() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return pending == 0; });
    }
};

// Never destroyed: background threads may still report work done while the process exits.
Tracker& tracker() {
    static Tracker* t = new Tracker;
    return *t;
}

thread_local Queue* t_currentQueue = nullptr;

class MainQueue final : public Queue {
public:
    void async(std::function<void()> fn) override { RunLoop::main().post(std::move(fn)); }
    void sync(std::function<void()> fn) override {
        if (RunLoop::main().isMainThread()) {
            fn();
            return;
        }
        Queue::sync(std::move(fn));
    }
    const std::string& label() const override { return m_label; }
    bool isCurrent() const override { return RunLoop::main().isMainThread(); }

private:
    std::string m_label = "main";
};

// A set of worker threads draining one FIFO. A serial queue is a pool of one.
class ThreadQueue final : public Queue, public std::enable_shared_from_this<ThreadQueue> {
public:
    ThreadQueue(std::string label, unsigned threads, bool lasting)
        : m_label(std::move(label)), m_lasting(lasting) {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~ThreadQueue() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (auto& t : m_threads) {
            if (!t.joinable()) continue;
            // The last reference may be dropped by one of our own tasks; a thread cannot
            // join itself, so that worker finishes the queue on its own.
            if (t.get_id() == std::this_thread::get_id())
                t.detach();
            else
                t.join();
        }
    }
    void async(std::function<void()> fn) override {
        tracker().add();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(fn));
        }
        m_cv.notify_one();
    }
    const std::string& label() const override { return m_label; }
    bool isCurrent() const override { return t_currentQueue == this; }
    std::weak_ptr<Queue> weakSelf() override { return weak_from_this(); }
    bool livesForTheProcess() const override { return m_lasting; }

private:
    void work() {
        t_currentQueue = this;
        while (true) {
            std::function<void()> fn;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty()) return;
                fn = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // A task's exception must not take the worker down with it, nor go unnoticed.
            try {
                fn();
            } catch (const std::exception& e) {
                log::error("dispatch: a task on queue \"" + m_label + "\" threw: " + e.what());
            } catch (...) {
                log::error("dispatch: a task on queue \"" + m_label + "\" threw a non-standard exception");
            }
            tracker().done();
        }
    }
    std::string m_label;
    bool m_lasting;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

} // namespace

void Queue::after(double seconds, std::function<void()> fn) {
    if (this == &main()) {
        RunLoop::main().schedule(seconds, std::move(fn));
        return;
    }
    // The delay runs on the main clock; the work then goes to this queue. It is not counted
    // as background work until then, so waitForBackgroundWork does not wait for the clock.
    // A serial queue released before the delay ends drops the work instead of being used
    // after destruction; the global queues live for the whole process.
    auto weak = weakSelf();
    if (weak.expired()) {
        RunLoop::main().schedule(seconds, [this, fn = std::move(fn)]() mutable { async(std::move(fn)); });
        return;
    }
    RunLoop::main().schedule(seconds, [weak, fn = std::move(fn)]() mutable {
        if (auto queue = weak.lock()) queue->async(std::move(fn));
    });
}

void Queue::sync(std::function<void()> fn) {
    if (isCurrent()) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
        // Notify under the lock: the caller's mutex and condition variable live on its
        // stack, and it may return (destroying both) as soon as it sees `done`.
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

QueueRef::QueueRef(Queue& queue) {
    // A serial queue that is being released has no owner left; work for it is dropped.
    if (queue.livesForTheProcess())
        m_lasting = &queue;
    else
        m_owned = queue.weakSelf();
}

QueueRef QueueRef::current() {
    if (RunLoop::main().isMainThread()) return QueueRef(main());
    if (t_currentQueue) return QueueRef(*t_currentQueue);
    return QueueRef(global());
}

void QueueRef::async(std::function<void()> fn) const {
    if (m_lasting) {
        m_lasting->async(std::move(fn));
        return;
    }
    if (auto queue = m_owned.lock()) queue->async(std::move(fn));
}

bool QueueRef::isCurrent() const {
    if (m_lasting) return m_lasting->isCurrent();
    auto queue = m_owned.lock();
    return queue && queue->isCurrent();
}

Queue& main() {
    static MainQueue q;
    return q;
}

Queue& global(Priority priority) {
    static ThreadQueue high("global.high", std::max(2u, std::thread::hardware_concurrency()), true);
    static ThreadQueue normal("global.default", std::max(2u, std::thread::hardware_concurrency()), true);
    static ThreadQueue low("global.background", 2, true);
    switch (priority) {
    case Priority::High:
    case Priority::UserInteractive:
        return high;
    case Priority::Background:
    case Priority::Low:
        return low;
    default:
        return normal;
    }
}

std::shared_ptr<Queue> makeSerial(const std::string& label) {
    return std::make_shared<ThreadQueue>(label, 1, false);
}

void waitForBackgroundWork() {
    tracker().waitIdle();
}

namespace {

struct NetworkActivity {
    std::mutex mutex;
    std::condition_variable cv;
    long active = 0;
};

// Never destroyed, like the tracker: transfers may end while the process exits.
NetworkActivity& networkActivity() {
    static NetworkActivity* n = new NetworkActivity;
    return *n;
}

} // namespace

void beginNetworkActivity() {
    auto& n = networkActivity();
    std::lock_guard lock(n.mutex);
    ++n.active;
}

void endNetworkActivity() {
    auto& n = networkActivity();
    {
        std::lock_guard lock(n.mutex);
        if (n.active > 0) --n.active;
    }
    n.cv.notify_all();
}

long networkActivityCount() {
    auto& n = networkActivity();
    std::lock_guard lock(n.mutex);
    return n.active;
}

void settle(int maxRounds) {
    // Real time: the transfers talk to real sockets, whatever clock the run loop keeps.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(kSettleNetworkWaitSeconds));
    for (int i = 0; i < maxRounds; ++i) {
        waitForBackgroundWork();
        if (RunLoop::main().runDue() != 0) continue;
        waitForBackgroundWork();
        if (RunLoop::main().runDue() != 0) continue;
        auto& n = networkActivity();
        std::unique_lock lock(n.mutex);
        if (n.active == 0) return;
        const long before = n.active;
        if (!n.cv.wait_until(lock, deadline, [&] { return n.active < before; })) return;
    }
}

} // namespace platform::foundation::dispatch
