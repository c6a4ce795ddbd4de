#pragma once
// The effect editors' GPU work made ahead at launch, so that the first open of an editor and
// the first frames of its sliders compile nothing: the GPU device and its context are made on
// a background thread, and there, in that context, before the main thread adopts it
// (Device::prepareSystemDefault), the editors' shader library is compiled, every drawer's
// pipeline built and drawn with once on tiny targets (DrawerPipeline::buildAhead) and the
// background blur's fragment passes and kernels likewise
// (GaussianBlur::buildAheadInDeviceContext). A driver generates a program's code per context at
// its first draw: done in the device's own context, the main thread's first draws generate
// none. (When the device was made before, the same work runs in the device's background
// context: Device::runAhead, GaussianBlur::buildKernelsAhead.) Started once the home screen is
// up; the main thread only adopts what was made.

#include <functional>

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
