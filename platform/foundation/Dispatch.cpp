#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NetworkActivity.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shutdown.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <locale>
#include <mutex>
#include <optional>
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

// What a queue's workers share with it. Held by the workers as well, so that a worker the
// queue had to leave behind (see ~ThreadQueue) finishes its task and leaves on its own.
struct QueueState {
    QueueState(std::string label, bool lasting) : label(std::move(label)), lasting(lasting) {}
    const std::string label;
    const bool lasting;
    Queue* lastingQueue = nullptr; // the queue itself, when it lives for the process
    std::weak_ptr<Queue> owned;    // the queue itself, otherwise (set once it is made)
    std::mutex mutex;
    std::condition_variable cv;   // work arrived, or the queue stops
    std::condition_variable gone; // a worker left
    std::deque<std::function<void()>> tasks;
    bool stop = false;   // workers leave once the queued tasks are done
    bool closed = false; // the app is ending: nothing more is taken
    unsigned live = 0;   // workers that have not left yet
    std::vector<std::thread::id> workers;
    std::vector<std::thread> threads; // joined once all have left (releaseWorkers)
};

thread_local QueueState* t_currentQueue = nullptr;

// Joins a queue's workers once all have left: by the queue's end, or by the app's, since a
// queue that lives for the process (or is held until it ends) is never destroyed. Workers that
// cannot be waited for (still running as the app ends, or the caller itself) are let go.
void releaseWorkers(QueueState& state) {
    std::vector<std::thread> threads;
    bool left = false;
    {
        std::lock_guard lock(state.mutex);
        threads.swap(state.threads);
        left = state.live == 0;
    }
    for (auto& t : threads) {
        if (!t.joinable()) continue;
        if (left && t.get_id() != std::this_thread::get_id())
            t.join();
        else
            t.detach();
    }
}

// Every background queue that exists, so that the app's end can stop them all. Never destroyed:
// queues may be released while the process exits.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<QueueState>> queues;
    bool closed = false; // queues made from now on start closed
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// Takes the queued tasks of `state` (its mutex held) for the caller to drop once the lock is
// let go: what a task holds may be a queue's last owner.
std::deque<std::function<void()>> takeQueuedLocked(QueueState& state) {
    std::deque<std::function<void()>> taken;
    taken.swap(state.tasks);
    return taken;
}

// std::regex narrows characters through the global locale's ctype facet, which caches each
// narrowed character on first use without a lock. Workers compile regexes at the same time
// (shader sources, GPU libraries), so the cache is filled once before the first worker starts
// and they only read it.
void fillNarrowedCharacters() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
        for (int c = 0; c < 256; ++c)
            ctype.narrow(static_cast<char>(c), '\0');
    });
}

void drop(std::deque<std::function<void()>>& tasks) {
    const std::size_t count = tasks.size();
    tasks.clear();
    for (std::size_t i = 0; i < count; ++i)
        tracker().done();
}

// Lets go of work a stopped queue refused. What it holds may post more work as it goes (a GL
// framebuffer whose release is posted to the GL thread holds the next one), which is refused in
// turn: let go inline, each would nest inside the last until the stack ran out. So the first
// refusal on a thread lets go of the others it leads to one after another.
void letGoOfRefused(std::function<void()> fn) {
    thread_local std::deque<std::function<void()>>* pending = nullptr;
    if (pending) {
        pending->push_back(std::move(fn));
        return;
    }
    std::deque<std::function<void()>> refused;
    refused.push_back(std::move(fn));
    pending = &refused;
    while (!refused.empty()) {
        std::function<void()> next = std::move(refused.front());
        refused.pop_front();
        next = nullptr; // may refuse more, which joins the list
    }
    pending = nullptr;
}

// Runs `fn` through `post` and waits for it to have run, passing on what it throws. `post`
// answers false when its queue refused the work (it takes no more as the app ends): a caller
// waiting for an answer then gets it from its own thread rather than waiting for good.
void runAndWait(const std::function<bool(std::function<void()>)>& post, const std::function<void()>& fn) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr failure;
    const bool queued = post([&] {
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
    if (!queued) {
        fn();
        return;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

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
        : m_state(std::make_shared<QueueState>(std::move(label), lasting)) {
        if (lasting) m_state->lastingQueue = this;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            m_state->closed = r.closed;
            m_state->stop = r.closed;
            r.queues.push_back(m_state);
        }
        fillNarrowedCharacters();
        std::lock_guard lock(m_state->mutex);
        for (unsigned i = 0; i < threads; ++i) {
            ++m_state->live;
            m_state->threads.emplace_back([state = m_state] { work(state); });
            m_state->workers.push_back(m_state->threads.back().get_id());
        }
    }
    ~ThreadQueue() override {
        auto& state = *m_state;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            std::erase(r.queues, m_state);
        }
        {
            std::unique_lock lock(state.mutex);
            state.stop = true;
            state.cv.notify_all();
            // The last reference may be dropped by one of our own tasks: that worker cannot
            // wait for itself, and finishes the queue on its own.
            const bool own = std::find(state.workers.begin(), state.workers.end(),
                                       std::this_thread::get_id()) != state.workers.end();
            if (!own) waitForWorkers(lock);
        }
        releaseWorkers(state);
    }
    void async(std::function<void()> fn) override { enqueue(std::move(fn)); }
    void sync(std::function<void()> fn) override {
        if (isCurrent()) {
            fn();
            return;
        }
        runAndWait([this](std::function<void()> task) { return enqueue(std::move(task)); }, fn);
    }
    const std::string& label() const override { return m_state->label; }
    bool isCurrent() const override { return t_currentQueue == m_state.get(); }
    std::weak_ptr<Queue> weakSelf() override { return weak_from_this(); }
    bool livesForTheProcess() const override { return m_state->lasting; }
    // Called once the queue is held by a shared_ptr, so that its tasks can name it.
    void adopt() {
        std::lock_guard lock(m_state->mutex);
        m_state->owned = weak_from_this();
    }

private:
    // Once the app ends, later work is dropped: false then.
    bool enqueue(std::function<void()> fn) {
        bool closed = false;
        {
            std::lock_guard lock(m_state->mutex);
            closed = m_state->closed;
            if (!closed) {
                tracker().add();
                m_state->tasks.push_back(std::move(fn));
            }
        }
        if (closed) {
            letGoOfRefused(std::move(fn));
            return false;
        }
        m_state->cv.notify_one();
        return true;
    }
    // Waits for the workers to finish the queued tasks and leave: as long as it takes while the
    // app runs (the tasks may use their owner, which goes once this returns), but only until
    // the end's bound once the app is ending, so that a worker stuck in a system call cannot
    // hold the app's end (it is then left, and logged).
    void waitForWorkers(std::unique_lock<std::mutex>& lock) {
        auto& state = *m_state;
        using clock = std::chrono::steady_clock;
        std::optional<clock::time_point> deadline;
        while (state.live > 0) {
            if (!deadline && Shutdown::requested())
                deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                              std::chrono::duration<double>(Shutdown::workerBoundSeconds()));
            if (deadline) {
                if (!state.gone.wait_until(lock, *deadline, [&] { return state.live == 0; })) break;
            } else {
                // A termination signal only sets a flag: look at it now and then.
                state.gone.wait_for(lock, std::chrono::milliseconds(100), [&] { return state.live == 0; });
            }
        }
        if (state.live == 0) return;
        log::warning("dispatch: queue \"" + state.label +
                     "\" is still running a task as the app ends; it is left");
    }

    static void work(std::shared_ptr<QueueState> statePtr) {
        auto& state = *statePtr;
        t_currentQueue = &state;
        while (true) {
            std::function<void()> fn;
            {
                std::unique_lock lock(state.mutex);
                state.cv.wait(lock, [&] { return state.stop || !state.tasks.empty(); });
                if (state.tasks.empty()) {
                    --state.live;
                    state.gone.notify_all();
                    return;
                }
                fn = std::move(state.tasks.front());
                state.tasks.pop_front();
            }
            // A task's exception must not take the worker down with it, nor go unnoticed.
            try {
                fn();
            } catch (const std::exception& e) {
                log::error("dispatch: a task on queue \"" + state.label + "\" threw: " + e.what());
            } catch (...) {
                log::error("dispatch: a task on queue \"" + state.label +
                           "\" threw a non-standard exception");
            }
            // Released here, on the worker, not later on whichever thread stops the queue.
            fn = nullptr;
            tracker().done();
        }
    }

    std::shared_ptr<QueueState> m_state;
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
    runAndWait(
        [this](std::function<void()> task) {
            async(std::move(task));
            return true;
        },
        fn);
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
    if (auto* state = t_currentQueue) {
        QueueRef ref;
        std::lock_guard lock(state->mutex);
        if (state->lastingQueue)
            ref.m_lasting = state->lastingQueue;
        else
            ref.m_owned = state->owned; // empty once the queue has gone: the answer is dropped
        return ref;
    }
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
    // Never destroyed: the process's end stops them (Shutdown) rather than static destruction,
    // which would run while their tasks may still use other statics.
    static auto* high =
        new ThreadQueue("global.high", std::max(2u, std::thread::hardware_concurrency()), true);
    static auto* normal =
        new ThreadQueue("global.default", std::max(2u, std::thread::hardware_concurrency()), true);
    static auto* low = new ThreadQueue("global.background", 2, true);
    switch (priority) {
    case Priority::High:
    case Priority::UserInteractive:
        return *high;
    case Priority::Background:
    case Priority::Low:
        return *low;
    default:
        return *normal;
    }
}

std::shared_ptr<Queue> makeSerial(const std::string& label) {
    auto queue = std::make_shared<ThreadQueue>(label, 1, false);
    queue->adopt();
    return queue;
}

} // namespace platform::foundation::dispatch

namespace platform::foundation {

bool Shutdown::backgroundWorkStopped() {
    auto& r = dispatch::registry();
    std::lock_guard lock(r.mutex);
    return r.closed;
}

// Here, beside the queues it stops.
Shutdown::Outcome Shutdown::stopBackgroundWork() {
    using namespace dispatch;
    const double boundSeconds = workerBoundSeconds();
    std::vector<std::shared_ptr<QueueState>> queues;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.closed = true;
        queues = r.queues;
    }
    for (const auto& q : queues) {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(q->mutex);
            q->closed = true;
            q->stop = true;
            dropped = takeQueuedLocked(*q);
            q->cv.notify_all();
        }
        drop(dropped);
    }
    // Told only now that nothing queued is left to start, so that a task stopping early frees
    // its worker for nothing else.
    request();
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, boundSeconds)));
    Outcome outcome;
    for (const auto& q : queues) {
        std::unique_lock lock(q->mutex);
        // A task of the calling thread's own queue is the caller itself.
        const unsigned self = t_currentQueue == q.get() ? 1 : 0;
        if (!q->gone.wait_until(lock, deadline, [&] { return q->live <= self; }))
            outcome.abandoned.push_back(q->label);
    }
    for (const auto& q : queues)
        releaseWorkers(*q);
    return outcome;
}

} // namespace platform::foundation

namespace platform::foundation::dispatch {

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
