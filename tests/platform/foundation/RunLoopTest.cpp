/*
 * Exercises a run loop's timers, posts, clocks and wake hook, then the dispatch queues that take
 * their delays from it, then notification delivery. The loop tests each get a fresh loop on a
 * virtual clock, so advance moves time and fires what falls due without sleeping. The dispatch
 * tests share the one main loop and set its clock to 0 before use. Queue work runs in the
 * background, so they wait or settle before reading what it wrote.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform::foundation;

namespace {
struct VirtualLoop : ::testing::Test {
    RunLoop loop;
    void SetUp() override { loop.useVirtualClock(0); }
};
} // namespace

TEST_F(VirtualLoop, TimersAtEqualTimesRunInSchedulingOrderAndPostsRunAfterTheCurrentTurn) {
    std::vector<std::string> order;
    loop.schedule(1.0, [&] {
        order.push_back("a");
        // Posted while the loop is at 1.0, this still runs after "b", because a post waits for the
        // current turn's due timers to finish.
        loop.post([&] { order.push_back("a-posted"); });
    });
    loop.schedule(1.0, [&] { order.push_back("b"); });
    loop.schedule(0.5, [&] { order.push_back("early"); });
    loop.post([&] { order.push_back("now"); });
    // The post runs before the 0.5 timer although it was made last: it is due at once.
    loop.advance(0.9);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "early"}));
    loop.advance(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "a", "b", "a-posted"}));
    EXPECT_DOUBLE_EQ(loop.now(), 1.0);
}

TEST_F(VirtualLoop, AdvanceRunsWorkScheduledInsideTheWindowAndRepeatingTimersStopWhenInvalidated) {
    std::vector<double> times;
    loop.schedule(2.0, [&] {
        times.push_back(loop.now());
        // The delay counts from the callback's own time, 2.0, not from the end of the window at
        // 4.5. It is therefore due at 5.0, which the second advance, to 5.5, reaches.
        loop.schedule(3.0, [&] { times.push_back(loop.now()); });
    });
    int ticks = 0;
    // The last argument is the repeat interval: ticks come at 1, 2, 3 and 4 within 4.5 seconds.
    // The fifth would be due at 5.0, inside the next advance, so a count still at 4 shows that
    // invalidating worked.
    auto repeating = loop.schedule(
        1.0, [&] { ++ticks; }, 1.0);
    loop.advance(4.5);
    EXPECT_EQ(times, (std::vector<double>{2.0}));
    EXPECT_EQ(ticks, 4);
    repeating->invalidate();
    loop.advance(1.0);
    EXPECT_EQ(times, (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(repeating->isValid());
}

TEST_F(VirtualLoop, AnInvalidatedOneShotNeverFires) {
    bool fired = false;
    auto t = loop.schedule(1.0, [&] { fired = true; });
    t->invalidate();
    loop.advance(2);
    EXPECT_FALSE(fired);
}

// An owner that keeps its timer's handle while the timer's callback keeps the owner is freed
// once the timer is done: fired (one-shot), invalidated before firing, or invalidated from
// inside its own repeating callback.
TEST_F(VirtualLoop, ADoneTimerNoLongerKeepsWhatItsCallbackHolds) {
    // Owner, timer and callback form a reference cycle, which ends only if a finished timer lets
    // go of its callback.
    struct Owner {
        std::shared_ptr<Timer> timer;
        int fired = 0;
    };
    enum class End { Fires, InvalidatedFirst, InvalidatedInside };
    for (End end : {End::Fires, End::InvalidatedFirst, End::InvalidatedInside}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto owner = std::make_shared<Owner>();
        std::weak_ptr<Owner> weak = owner;
        const double repeat = end == End::InvalidatedInside ? 1.0 : 0.0;
        owner->timer = loop.schedule(
            1.0,
            [owner, end] {
                ++owner->fired;
                if (end == End::InvalidatedInside && owner->fired == 2) owner->timer->invalidate();
            },
            repeat);
        if (end == End::InvalidatedFirst) owner->timer->invalidate();
        // From here only the callback's captured copy can keep the owner alive, so the weak
        // pointer expires exactly when that callback is released.
        owner.reset();
        loop.advance(5);
        EXPECT_TRUE(weak.expired());
    }
}

// A host sleeping in its own event wait must hear of work posted from other threads; work
// posted on the loop's own thread is seen before the loop sleeps again.
TEST_F(VirtualLoop, TheWakeHookHearsOfWorkPostedFromOtherThreadsOnly) {
    int woken = 0;
    loop.setWakeHook([&] { ++woken; });
    loop.post([] {});
    loop.wakeUp();
    EXPECT_EQ(woken, 0);
    std::thread([&] {
        loop.post([] {});
        loop.schedule(1.0, [] {});
        loop.wakeUp();
        loop.stop();
    }).join();
    // One call each for post, schedule, wakeUp and stop. Joining the thread first makes the plain
    // int safe to read.
    EXPECT_EQ(woken, 4);
    loop.setWakeHook({});
    std::thread([&] { loop.post([] {}); }).join();
    EXPECT_EQ(woken, 4);
}

// A loop that leaves its virtual clock for the real one (to time a stretch as a user sees
// it) must neither fire what is due later at once nor strand it far in the future.
TEST_F(VirtualLoop, TheRealClockGoesOnFromTheVirtualTimeAndBack) {
    loop.advance(5000.0);
    bool fired = false;
    // Due at 5600 on the loop's clock. The 60-second margins below allow for a slow machine.
    loop.schedule(600.0, [&] { fired = true; });
    loop.useRealClock();
    EXPECT_FALSE(loop.isVirtual());
    const double real = loop.now();
    EXPECT_GE(real, 5000.0);
    EXPECT_LT(real, 5060.0);
    EXPECT_NEAR(loop.timeUntilNextEvent(), 600.0, 60.0);
    loop.runDue();
    EXPECT_FALSE(fired);
    // Restarting from the loop's current time keeps the timer's due time meaningful; 600 more
    // seconds from at least 5000 must reach 5600.
    loop.useVirtualClock(loop.now());
    loop.advance(600.0);
    EXPECT_TRUE(fired);
}

TEST(Dispatch, BackgroundWorkIsAwaitedAndMainQueueWorkSettles) {
    auto& main = RunLoop::main();
    main.useVirtualClock(0);
    auto serial = dispatch::makeSerial("TestQueue");
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        serial->async([&, i] {
            order.push_back(i);
            // The last task hops to the main queue, so settle has to drain both the worker and the
            // main loop before 100 appears.
            if (i == 4) dispatch::main().async([&] { order.push_back(100); });
        });
    dispatch::settle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 100}));
}

TEST(Dispatch, DelaysFollowTheVirtualClock) {
    auto& main = RunLoop::main();
    main.useVirtualClock(0);
    bool ran = false;
    dispatch::global().after(12.0, [&] { ran = true; });
    main.advance(11.9);
    // Advancing only releases the delayed work to a background queue. Waiting here gives a task
    // released too early the chance to run and be noticed.
    dispatch::waitForBackgroundWork();
    EXPECT_FALSE(ran);
    main.advance(0.1);
    dispatch::waitForBackgroundWork();
    EXPECT_TRUE(ran);
}

TEST(NotificationCenterTest, DeliversByNameAndSenderAndStopsWhenTheTokenGoes) {
    NotificationCenter center;
    int any = 0, fromA = 0;
    // Only the addresses of these two matter: they serve as sender identities.
    int a = 0, b = 0;
    std::string seen;
    auto t1 = center.addObserver("fetchCompleted", nullptr, [&](const Notification& n) {
        ++any;
        seen = n.userInfo.count("k") ? n.userInfo.at("k").toString() : "";
    });
    {
        // This token lives to the end of the block, so the later post from the same sender goes
        // unheard and fromA stays at 1. The observer with a null sender hears all three
        // fetchCompleted posts, and the last, carrying no "k", leaves seen empty.
        auto t2 = center.addObserver("fetchCompleted", &a, [&](const Notification&) { ++fromA; });
        center.post("fetchCompleted", &a, {{"k", "v"}});
        center.post("fetchCompleted", &b);
        center.post("other");
    }
    center.post("fetchCompleted", &a);
    EXPECT_EQ(any, 3);
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(seen, "");
}

TEST(NotificationCenterTest, AnObserverMayRemoveItselfWhileBeingCalled) {
    NotificationCenter center;
    int calls = 0;
    // Declared before the observer is added so that the callback can capture it by reference and
    // reset it in the middle of a delivery.
    ObserverToken token;
    token = center.addObserver("x", nullptr, [&](const Notification&) {
        ++calls;
        token.reset();
    });
    center.post("x");
    center.post("x");
    EXPECT_EQ(calls, 1);
}

TEST(Dispatch, DelayedWorkForAReleasedSerialQueueIsDroppedAndSyncRethrows) {
    auto& main = RunLoop::main();
    main.useVirtualClock(0);
    bool ran = false;
    {
        auto serial = dispatch::makeSerial("ShortLived");
        // The queue's only handle goes at the end of the block, before the delay of 1.0 has
        // passed.
        serial->after(1.0, [&] { ran = true; });
    }
    main.advance(2.0);
    dispatch::settle();
    EXPECT_FALSE(ran);

    auto serial = dispatch::makeSerial("Throwing");
    EXPECT_THROW(serial->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int value = 0;
    serial->sync([&] { value = 1; }); // the queue still works
    EXPECT_EQ(value, 1);
}

TEST(Dispatch, AThrowingTaskIsLoggedWithItsQueueAndTheWorkerCarriesOn) {
    std::mutex mutex;
    std::vector<std::string> errors;
    log::setSink([&](log::Level level, const std::string& line) {
        // The serial and global queues may log from different threads at once, so the vector needs
        // a lock.
        std::lock_guard lock(mutex);
        if (level == log::Level::Error) errors.push_back(line);
    });
    auto serial = dispatch::makeSerial("ThrowingSerialQueue");
    bool after = false;
    serial->async([] { throw std::runtime_error("the disk is full"); });
    // An int has no what() text, so the log line is expected to say "non-standard" instead.
    serial->async([] { throw 42; });
    serial->async([&] { after = true; });
    dispatch::global().async([] { throw std::logic_error("bad index"); });
    // All tasks must finish before the sink is removed, since the sink writes to locals of this
    // test; afterwards errors can be read without the lock.
    dispatch::waitForBackgroundWork();
    log::setSink({});

    EXPECT_TRUE(after);
    EXPECT_EQ(errors.size(), 3u);
    auto logged = [&](const std::string& queue, const std::string& what) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
            // Queue name and message must stand in the same line, the name in quotes.
            return line.find("\"" + queue + "\"") != std::string::npos &&
                   line.find(what) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("ThrowingSerialQueue", "the disk is full"));
    EXPECT_TRUE(logged("ThrowingSerialQueue", "non-standard"));
    EXPECT_TRUE(logged("global.default", "bad index"));
}

TEST(NotificationCenterTest, ATokenMayOutliveItsCenter) {
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("x", nullptr, [](const Notification&) {});
    }
    token.reset(); // must not touch the destroyed center
    EXPECT_FALSE(token.active());
}
