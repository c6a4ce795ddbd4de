// A photo known while the launch's warm-up is still making the GPU device (a photo given at
// launch): the effect router's work on it that needs the device waits for the making without
// holding the main thread, and the editor then opens as usual.

#include "app/BackgroundBlurRouter.h"
#include "effects/editors/BackgroundBlurEditingVC.h"
#include "platform/foundation/Dispatch.h"
#include "platform/gpu/Device.h"
#include "routing/RoutingInfo.h"
#include "tests/app/RouterTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tintora::routertest {
namespace {

namespace gpu = platform::gpu;

class PhotoAheadDuringWarmUp : public RouterFixture {};

TEST_F(PhotoAheadDuringWarmUp, TheDeviceIsWaitedForOffTheMainThread) {
    // The making is held until the main thread has done with the photo.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<bool> preparedRan{false}, heldTooLong{false};
    gpu::Device::prepareSystemDefault({}, [&](const std::shared_ptr<gpu::Device>&) {
        preparedRan = true;
        std::unique_lock lock(mutex);
        // Only a guard: a main thread waiting for this making would otherwise wait for good.
        heldTooLong = !released.wait_for(lock, std::chrono::seconds(10), [&] { return go; });
    });
    auto photo = samplePhoto("astronaut.png");
    ASSERT_TRUE(photo);
    auto router = std::make_shared<BackgroundBlurRouter>();
    router->photoAhead(photo);
    const bool readyMeanwhile = gpu::Device::systemDefaultReady();
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    h.settle();
    platform::foundation::dispatch::settle();
    if (!preparedRan) GTEST_SKIP() << "no GPU context on this machine";
    EXPECT_FALSE(readyMeanwhile);
    EXPECT_FALSE(heldTooLong);
    EXPECT_TRUE(gpu::Device::systemDefaultReady());

    router->routingViewController(home, RoutingInfo::withMedia(photo));
    h.advance(1);
    h.settle();
    h.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<BackgroundBlurEditingVC>(nav->topViewController()));
}

} // namespace
} // namespace tintora::routertest
