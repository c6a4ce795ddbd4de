#include "platform/foundation/Shutdown.h"
#include "platform/foundation/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using namespace platform::foundation;

namespace {

// A function-local static that a background task uses, as the photo library's titles and the
// GL driver's own statics are used by the library's scan and the programs built ahead. Its
// destructor tells (by the exit status) when the process's statics are destroyed while the
// task is still inside.
struct UsedByATask {
    std::atomic<bool> inUse{false};
    ~UsedByATask() {
        if (inUse.load()) {
            std::fputs("a static was destroyed under a running task\n", stderr);
            std::fflush(stderr);
            std::_Exit(99);
        }
    }
};

UsedByATask& usedByATask() {
    static UsedByATask object;
    return object;
}

// What main does once the app has ended with `status`.
[[noreturn]] void endAsMainDoes(int status) {
    std::exit(Shutdown::endProcess(status));
}

struct ShutdownDeathTest : ::testing::Test {
    // Each child starts afresh (a forked child would inherit queues whose workers it lacks).
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

// A worker that cannot be stopped (inside the driver's compiler, blocked in a system call) is
// left behind and the process ends without destroying the statics it uses; its status is kept.
TEST_F(ShutdownDeathTest, AWorkerThatCannotStopIsLeftAndNoStaticIsDestroyedUnderIt) {
    auto app = [] {
        Shutdown::setWorkerBoundSeconds(0.2);
        auto queue = dispatch::makeSerial("HeldQueue");
        std::promise<void> inside;
        queue->async([&inside] {
            usedByATask().inUse = true;
            inside.set_value();
            std::promise<void>().get_future().wait(); // never returns
        });
        inside.get_future().wait();
        endAsMainDoes(7);
    };
    EXPECT_EXIT(app(), ::testing::ExitedWithCode(7), "still running on \"HeldQueue\"");
}

// Work that stops when asked is waited for, work queued behind it is dropped, every queue's
// worker has left, and the process then ends the ordinary way.
TEST_F(ShutdownDeathTest, WorkThatStopsWhenAskedIsWaitedForAndQueuedWorkIsDropped) {
    auto app = [] {
        auto serial = dispatch::makeSerial("ScanQueue");
        std::promise<void> inside;
        serial->async([&inside] {
            usedByATask().inUse = true;
            inside.set_value();
            while (!Shutdown::requested())
                std::this_thread::yield();
            usedByATask().inUse = false;
        });
        // Queued behind the running task, it would hold the static for good if it ran.
        serial->async([] { usedByATask().inUse = true; });
        dispatch::global().async([] {});
        inside.get_future().wait();
        const auto outcome = Shutdown::stopBackgroundWork();
        if (!outcome.clean()) std::_Exit(3);
        // Work posted once the app ends is dropped, on the queues there were and new ones.
        bool ran = false;
        dispatch::global().async([&ran] { ran = true; });
        dispatch::makeSerial("Later")->async([&ran] { ran = true; });
        dispatch::waitForBackgroundWork();
        if (ran) std::_Exit(4);
        endAsMainDoes(5);
    };
    EXPECT_EXIT(app(), ::testing::ExitedWithCode(5), "");
}

// Work posted once the app ends is dropped, and what it holds may post more as it goes (a GL
// framebuffer whose release is posted to the GL thread, which holds the next one): a long chain
// of such drops ends, one after another, rather than each inside the last until the stack runs
// out.
namespace {
struct PostsOnRelease {
    std::shared_ptr<dispatch::Queue> queue;
    std::shared_ptr<PostsOnRelease> next;
    ~PostsOnRelease() {
        if (next) queue->async([held = std::move(next)] {});
    }
};
} // namespace

TEST_F(ShutdownDeathTest, AChainOfWorkDroppedAsTheAppEndsIsLetGoWithoutNesting) {
    auto app = [] {
        auto serial = dispatch::makeSerial("GlQueue");
        if (!Shutdown::stopBackgroundWork().clean()) std::_Exit(3);
        std::shared_ptr<PostsOnRelease> chain;
        for (int i = 0; i < 200000; ++i)
            chain = std::make_shared<PostsOnRelease>(PostsOnRelease{serial, std::move(chain)});
        serial->async([held = std::move(chain)] {});
        std::_Exit(6);
    };
    EXPECT_EXIT(app(), ::testing::ExitedWithCode(6), "");
}

// Releasing a queue whose worker is blocked for good must not hold the app's end: once the app
// ends, the release waits only the end's bound, and the worker finishes on its own later.
TEST(Shutdown, ReleasingAQueueWithABlockedWorkerReturnsOnceTheAppEnds) {
    Shutdown::setWorkerBoundSeconds(0);
    auto queue = dispatch::makeSerial("BlockedInAFifo");
    std::promise<void> inside, release, finished;
    queue->async([&] {
        inside.set_value();
        release.get_future().wait();
        finished.set_value();
    });
    inside.get_future().wait();
    Shutdown::request(); // as a termination signal does
    queue.reset();       // returned: the worker was left
    release.set_value();
    finished.get_future().wait();
    Shutdown::resetForTesting();
    dispatch::waitForBackgroundWork();
}
