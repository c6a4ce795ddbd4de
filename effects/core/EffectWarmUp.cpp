#include "effects/core/EffectWarmUp.h"

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GaussianBlur.h"

namespace tintora {

void EffectWarmUp::start(std::function<void()> done) {
    static bool started = false;
    if (started) {
        if (done) platform::foundation::dispatch::main().async(std::move(done));
        return;
    }
    started = true;
    // The device's context is made on a background thread; only the device's adoption of it,
    // and the start of the kernels' build, come back to the main thread.
    platform::gpu::Device::prepareSystemDefault([done = std::move(done)]() mutable {
        auto device = platform::gpu::Device::createSystemDefault();
        if (!device) {
            if (done) done();
            return;
        }
        static std::shared_ptr<void> blurKernels;
        blurKernels = platform::gpu::GaussianBlur::buildKernelsAhead(device, std::move(done));
    });
}

} // namespace tintora
