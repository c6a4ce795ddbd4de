/*
 * Checks that programs built ahead on a background queue are then found by the contexts of the
 * same share group. GLProgram::buildCount is the measure: it stays level when a program is reused
 * and rises when another group needs its own. The cancel test holds the queue inside the group
 * provider to fix the moment at which cancelling happens.
 */
#include "GLFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/gl/GLProgramWarmUp.h"
#include "platform/gl/GLShareGroup.h"

#include <future>
#include <thread>

namespace gltest {
namespace {

class GLProgramWarmUpTest : public GLFixture {};

// The warm-up builds on a queue of its own, in the group it was given; afterwards every
// context of that group gets the same programs without building one.
TEST_F(GLProgramWarmUpTest, BuildsOffTheCallersThreadAndTheGroupThenBuildsNone) {
    const auto group = context->sharegroup();
    std::thread::id providerThread;
    auto warmUp = GLProgramWarmUp::start(
        [&] {
            providerThread = std::this_thread::get_id();
            return group;
        },
        {"textureDraw", "lineDraw", "noSuchProgram"});
    // The provider writes providerThread on the queue, so the queue must be drained before it is
    // read here.
    platform::foundation::dispatch::waitForBackgroundWork();
    EXPECT_TRUE(warmUp->isFinished());
    EXPECT_NE(providerThread, std::this_thread::get_id());
    EXPECT_EQ(warmUp->builtCount(), 2u) << "a source that does not build is skipped";

    const auto builds = GLProgram::buildCount();
    auto first = GLProgram::shared("textureDraw");
    auto other = GLContext::create(GLRenderingAPI::OpenGLES2, group);
    // Makes the next lookups come from a second context of the group, not the one that asked
    // first.
    ASSERT_TRUE(other && GLContext::setCurrentContext(other));
    auto second = GLProgram::shared("lineDraw");
    auto again = GLProgram::shared("textureDraw");
    EXPECT_EQ(GLProgram::buildCount(), builds);
    EXPECT_TRUE(first.isValid() && second.isValid());
    EXPECT_EQ(again.name(), first.name());

    // A program that failed is tried again by the next asker; another group shares nothing.
    EXPECT_FALSE(GLProgram::shared("noSuchProgram").isValid());
    auto alone = GLContext::create();
    ASSERT_TRUE(alone && GLContext::setCurrentContext(alone));
    const auto before = GLProgram::buildCount();
    EXPECT_TRUE(GLProgram::shared("textureDraw").isValid());
    EXPECT_EQ(GLProgram::buildCount(), before + 1);
}

TEST_F(GLProgramWarmUpTest, CancelStopsBeforeTheNextProgramAndWaitsForTheQueue) {
    const auto group = context->sharegroup();
    std::promise<void> entered, go;
    auto goSignal = go.get_future();
    auto warmUp = GLProgramWarmUp::start(
        [&] {
            entered.set_value();
            goSignal.wait();
            return group;
        },
        {"blendMode", "magnifyTexture"});
    entered.get_future().wait();
    const auto builds = GLProgram::buildCount();
    // cancel blocks until the queue is idle, and the queue is waiting for go, so calling it on
    // this thread would deadlock.
    std::thread quitting([&] { warmUp->cancel(); });
    while (!warmUp->isCancelled())
        std::this_thread::yield();
    // Released only once the cancelled flag is visible, so the queue meets it before its first
    // program and builds nothing.
    go.set_value();
    quitting.join();
    EXPECT_TRUE(warmUp->isFinished()) << "cancel returns once the queue is idle";
    EXPECT_EQ(warmUp->builtCount(), 0u);
    EXPECT_EQ(GLProgram::buildCount(), builds);
}

} // namespace
} // namespace gltest
