#include "platform/foundation/RunLoop.h"

#include <chrono>

namespace platform::foundation {

void Timer::invalidate() {
    // The callback goes with the timer's last chance to fire: an owner that keeps the handle
    // while the callback keeps the owner (a common shape) is no cycle once the timer is done.
    // It is destroyed outside the lock, since its captures may invalidate timers themselves.
    std::function<void()> dropped;
    std::lock_guard lock(m_mutex);
    m_valid = false;
    dropped.swap(m_fn);
}

bool Timer::isValid() const {
    std::lock_guard lock(m_mutex);
    return m_valid;
}

double Timer::fireTime() const {
    std::lock_guard lock(m_mutex);
    return m_fireTime;
}

namespace {
// Static initialisation runs on the process's main thread. The main run loop is made on its
// first use, which may come from a worker (a GL or pool thread reaching a queue first); its
// main thread is the process's all the same.
const std::thread::id g_processMainThread = std::this_thread::get_id();
} // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop() : m_mainThread(g_processMainThread), m_epoch(std::chrono::steady_clock::now()) {}

void RunLoop::useVirtualClock(double start) {
    std::lock_guard lock(m_mutex);
    m_virtual = true;
    m_virtualNow = start;
}

void RunLoop::useRealClock() {
    std::lock_guard lock(m_mutex);
    if (m_virtual)
        m_epoch = std::chrono::steady_clock::now() -
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(m_virtualNow));
    m_virtual = false;
}

bool RunLoop::isVirtual() const {
    std::lock_guard lock(m_mutex);
    return m_virtual;
}

double RunLoop::realNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
}

double RunLoop::now() const {
    std::lock_guard lock(m_mutex);
    return m_virtual ? m_virtualNow : realNow();
}

void RunLoop::push(double time, std::function<void()> fn, std::shared_ptr<Timer> timer) {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(m_mutex);
        m_items.push(Item{time, m_seq++, std::move(fn), std::move(timer)});
        ++m_signals;
        hook = m_wakeHook;
    }
    signalled(std::move(hook));
}

void RunLoop::signalled(std::shared_ptr<const std::function<void()>> hook) {
    m_cv.notify_all();
    if (hook && !isMainThread()) (*hook)();
}

void RunLoop::setWakeHook(std::function<void()> hook) {
    std::lock_guard lock(m_mutex);
    m_wakeHook = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void RunLoop::post(std::function<void()> fn) {
    push(now(), std::move(fn), nullptr);
}

std::shared_ptr<Timer> RunLoop::schedule(double delay, std::function<void()> fn, double repeatInterval) {
    if (delay < 0) delay = 0;
    auto timer = std::shared_ptr<Timer>(new Timer(this, repeatInterval, std::move(fn)));
    double t = now() + delay;
    timer->m_fireTime = t;
    push(t, nullptr, timer);
    return timer;
}

bool RunLoop::popDue(double limit, Item& out) {
    std::lock_guard lock(m_mutex);
    if (m_items.empty() || m_items.top().time > limit) return false;
    // Moved out, not copied: an item's function may hold a large value (a database answer).
    // Popping moves the emptied item to the back without comparing it.
    out = std::move(const_cast<Item&>(m_items.top()));
    m_items.pop();
    if (m_virtual && out.time > m_virtualNow) m_virtualNow = out.time;
    return true;
}

void RunLoop::fire(Item& item) {
    if (!item.timer) {
        if (item.fn) item.fn();
        return;
    }
    auto& timer = *item.timer;
    bool repeats = timer.m_interval > 0;
    std::function<void()> fn; // the callback may invalidate or drop the timer
    {
        std::lock_guard lock(timer.m_mutex);
        if (!timer.m_valid) return;
        if (repeats) {
            fn = timer.m_fn;
        } else {
            // A one-shot timer is done once it fires: its callback is not kept (see invalidate).
            timer.m_valid = false;
            fn.swap(timer.m_fn);
        }
    }
    if (fn) fn();
    if (repeats && timer.isValid()) {
        double next = item.time + timer.m_interval;
        // A real clock that fell behind skips missed beats rather than bursting.
        if (!isVirtual()) {
            double n = now();
            if (next < n) next = n;
        }
        {
            std::lock_guard lock(timer.m_mutex);
            timer.m_fireTime = next;
        }
        push(next, nullptr, item.timer);
    }
}

int RunLoop::runDue() {
    int count = 0;
    double limit = now();
    Item item;
    while (popDue(limit, item)) {
        fire(item);
        ++count;
        item = Item{};
    }
    return count;
}

void RunLoop::advance(double seconds) {
    if (!isVirtual()) {
        double end = now() + seconds;
        while (true) {
            runDue();
            double left = end - now();
            if (left <= 0) break;
            std::unique_lock lock(m_mutex);
            double wait = left;
            if (!m_items.empty()) wait = std::min(wait, std::max(0.0, m_items.top().time - realNow()));
            m_cv.wait_for(lock, std::chrono::duration<double>(wait));
        }
        return;
    }
    double target;
    {
        std::lock_guard lock(m_mutex);
        target = m_virtualNow + (seconds > 0 ? seconds : 0);
    }
    Item item;
    while (popDue(target, item)) {
        fire(item);
        item = Item{};
    }
    std::lock_guard lock(m_mutex);
    if (m_virtualNow < target) m_virtualNow = target;
}

void RunLoop::run(const std::function<void(double)>& waitHook) {
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) break;
        }
        runDue();
        std::uint64_t seen;
        double wait;
        {
            std::lock_guard lock(m_mutex);
            seen = m_signals;
            wait = timeUntilNextEventLocked();
        }
        if (wait < 0 || wait > 0.25) wait = 0.25;
        if (waitHook) {
            waitHook(wait);
        } else if (wait > 0) {
            // Work posted (or a stop) after the wait was worked out must end the sleep at
            // once: the signal counter tells, under the same lock the poster takes.
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::duration<double>(wait),
                          [&] { return m_stop || m_signals != seen; });
            if (m_stop) break;
        }
    }
}

void RunLoop::stop() {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        ++m_signals;
        hook = m_wakeHook;
    }
    signalled(std::move(hook));
}

void RunLoop::wakeUp() {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(m_mutex);
        ++m_signals;
        hook = m_wakeHook;
    }
    signalled(std::move(hook));
}

bool RunLoop::hasPendingWork() const {
    std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

double RunLoop::timeUntilNextEvent() const {
    std::lock_guard lock(m_mutex);
    return timeUntilNextEventLocked();
}

double RunLoop::timeUntilNextEventLocked() const {
    if (m_items.empty()) return -1;
    double n = m_virtual ? m_virtualNow : realNow();
    double d = m_items.top().time - n;
    return d < 0 ? 0 : d;
}

void RunLoop::reset() {
    // The dropped work is destroyed outside the lock: what its callbacks own may post or
    // schedule work as it goes (that work is dropped too).
    for (int round = 0; round < 8; ++round) {
        std::priority_queue<Item, std::vector<Item>, Later> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_stop = false;
            if (m_items.empty()) return;
            dropped.swap(m_items);
        }
    }
}

} // namespace platform::foundation
