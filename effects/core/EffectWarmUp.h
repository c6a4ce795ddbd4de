#pragma once
// The effect editors' GPU work made ahead at launch, so that the first open of an editor and
// the first frames of its sliders compile nothing: the GPU device's context is made on a
// background thread (Device::prepareSystemDefault), then the background blur's kernels are
// built and run once on the device's background thread (GaussianBlur::buildKernelsAhead).
// Started once the home screen is up; the main thread only adopts the device's context.

#include <functional>
#include <memory>

namespace tintora {

class EffectWarmUp {
public:
    // Main thread; returns at once. Once per process (later calls only run `done`): what it
    // builds stays for the process (a handful of small programs, which the editors would
    // build at their first use anyway). `done` runs on the main queue once the work is over
    // (also when there is no GPU).
    static void start(std::function<void()> done = {});
};

} // namespace tintora
