#pragma once
// The main thread's run loop. One clock serves every timer, animation, delay, display
// link and timeout: the real monotonic clock in the app, or a virtual clock in tests that
// only moves when `advance` is called, so a 12-second fallback is tested in microseconds.
//
// Ordering rules:
//  - work posted for the next turn runs in posting order, after the current turn;
//  - timers due at the same time run in the order they were scheduled;
//  - `advance(s)` runs everything due up to now + s in time order, including work that
//    those callbacks post or schedule inside the window.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace platform::foundation {

class RunLoop;

// A scheduled piece of work. Holding the handle is optional: an unreferenced timer still
// fires. `invalidate()` stops it (safe from any thread, also from inside its callback).
class Timer {
public:
    void invalidate();
    bool isValid() const;
    double interval() const { return m_interval; }
    double fireTime() const;

private:
    friend class RunLoop;
    Timer(RunLoop* /*loop*/, double interval, std::function<void()> fn)
        : m_interval(interval), m_fn(std::move(fn)) {}
    double m_interval;
    std::function<void()> m_fn;
    mutable std::mutex m_mutex;
    bool m_valid = true;
    double m_fireTime = 0;
};

class RunLoop {
public:
    // The run loop of the main thread. The first call fixes the main thread.
    static RunLoop& main();

    // Switches to a virtual clock that starts at `start` seconds. Call before scheduling.
    void useVirtualClock(double start = 0.0);
    // Switches to the real clock. Coming from the virtual clock, time goes on from where
    // that clock stood (it neither jumps nor runs back), so work already scheduled keeps
    // its place.
    void useRealClock();
    bool isVirtual() const;

    // Seconds on this loop's clock (monotonic; virtual in tests).
    double now() const;

    // Runs `fn` on a later turn of the loop, after already-posted work. Thread-safe.
    void post(std::function<void()> fn);

    // Runs `fn` after `delay` seconds (repeating every `repeatInterval` seconds when > 0).
    std::shared_ptr<Timer> schedule(double delay, std::function<void()> fn, double repeatInterval = 0.0);

    // Runs everything that is due now (posted work included), then returns. Returns the
    // number of callbacks run.
    int runDue();

    // Virtual clock: moves time forward by `seconds`, running everything due on the way,
    // in time order. On a real clock it runs the loop for that long.
    void advance(double seconds);

    // Real clock: runs until `stop()`; `waitHook` (optional) is called while idle with the
    // longest time in seconds the loop may sleep, so a host can pump its own events.
    void run(const std::function<void(double)>& waitHook = {});
    void stop();
    // Wakes a loop that sleeps in `run` without posting work.
    void wakeUp();
    // Called, from the posting thread, whenever work is posted (or a stop or wake-up asked)
    // from a thread other than the main one: a host that sleeps in its own event wait
    // (the `run` wait hook) uses it to end that wait. Empty to remove.
    void setWakeHook(std::function<void()> hook);

    bool isMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    bool hasPendingWork() const;
    // Seconds until the next due item, or a negative number when none is scheduled.
    double timeUntilNextEvent() const;

    // Drops every pending item (tests reuse the main loop between cases).
    void reset();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    friend class Timer;
    struct Item {
        double time;
        std::uint64_t seq;
        std::function<void()> fn;
        std::shared_ptr<Timer> timer;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.time != b.time ? a.time > b.time : a.seq > b.seq;
        }
    };
    void push(double time, std::function<void()> fn, std::shared_ptr<Timer> timer);
    bool popDue(double limit, Item& out);
    void fire(Item& item);
    double realNow() const;
    double timeUntilNextEventLocked() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::priority_queue<Item, std::vector<Item>, Later> m_items;
    std::uint64_t m_seq = 0;
    std::uint64_t m_signals = 0; // pushes, stops and wake-ups: a sleeping run() checks it
    std::shared_ptr<const std::function<void()>> m_wakeHook;
    void signalled(std::shared_ptr<const std::function<void()>> hook);
    bool m_virtual = false;
    double m_virtualNow = 0;
    bool m_stop = false;
    std::thread::id m_mainThread;
    std::chrono::steady_clock::time_point m_epoch;
};

} // namespace platform::foundation
