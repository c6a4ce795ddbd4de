#pragma once
// The effect editors' GPU work made ahead at launch, so that the first open of an editor and
// the first frames of its sliders compile nothing: the GPU device's context is made on a
// background thread (Device::prepareSystemDefault); then, on the device's background thread
// (Device::runAhead), the editors' shader library is compiled, every drawer's pipeline built
// and drawn with once on tiny targets (DrawerPipeline::buildAhead), and the background blur's
// kernels and passes built and run once (GaussianBlur::buildKernelsAhead). The driver generates
// a program's code at its first draw; done there, that happens off the main thread, and the
// driver's cache keeps it for the main thread's first draw and the next launches.
// Started once the home screen is up; the main thread only adopts what was made.

#include "effects/core/DrawerPipeline.h"

#include <functional>
#include <memory>
#include <vector>

namespace tintora {

class EffectWarmUp {
public:
    // Main thread; returns at once. Once per process (later calls only run `done`): what it
    // builds stays for the process (a handful of small programs, which the editors would
    // build at their first use anyway). `done` runs on the main queue once the work is over
    // (also when there is no GPU).
    static void start(std::function<void()> done = {});

    // The drawers' pipelines it builds ahead: every drawer of the effect editors, with the
    // formats of the textures each samples.
    static std::vector<DrawerPipeline::Ahead> drawerPipelines();
};

} // namespace tintora
