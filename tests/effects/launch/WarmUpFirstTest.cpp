// The warm-up started before anything asked for the GPU device (as at launch): the device and
// the editors' programs are made in the device's own context on its background thread, and the
// shared resources, even when asked for before the warm-up is over (a photo given at launch),
// take the library compiled there. Nothing is compiled on the main thread through the first
// editor's open and preview.

#include "EditorFixture.h"
#include "effects/core/EffectWarmUp.h"
#include "effects/editors/BackgroundBlurEditingVC.h"
#include "platform/foundation/Dispatch.h"
#include "platform/gpu/GaussianBlur.h"

namespace effectstest {

namespace gpu = platform::gpu;

class WarmUpFirstTest : public EditorFixture {
protected:
    void beforeLaunch() override {
        EffectWarmUp::start([this] { warmedUp = true; });
        // Asked for at once, while the device is still being made.
        resourcesEarly = RenderingResources::shared().device != nullptr;
        buildsAfterResources = gpu::Device::programBuilds();
    }
    bool warmedUp = false, resourcesEarly = false;
    gpu::Device::ProgramBuilds buildsAfterResources;
};

TEST_F(WarmUpFirstTest, ResourcesAskedForEarlyAndTheFirstBlurBuildNothingOnTheMainThread) {
    ASSERT_TRUE(resourcesEarly);
    // The library was compiled once, ahead: the resources made before the warm-up ended took it.
    EXPECT_EQ(buildsAfterResources.onDeviceThread, 0u);
    EXPECT_GT(buildsAfterResources.ahead, 0u);
    harness->settle();
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(warmedUp);

    const auto kernels = gpu::GaussianBlur::kernelCompilations().inUse;
    auto vc = platform::ui::make<BackgroundBlurEditingVC>();
    constexpr int W = 548, H = 342;
    Bytes mask;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t m = (x >= W / 3 && x < 2 * W / 3) ? 0 : 255;
            mask.insert(mask.end(), {m, m, m, 255});
        }
    vc->projectModel =
        BackgroundBlurProjectModel::create(image(W, H, opaque(W, H)), image(W, H, std::move(mask)));
    push(vc);
    ASSERT_TRUE(vc->canvasView->drawingCanvas);
    vc->sliderWithLabelValueChanged(0.6f);
    advance(1.0 / 60);
    vc->canvasView->finishRefresh();
    EXPECT_EQ(gpu::Device::programBuilds().onDeviceThread, 0u);
    EXPECT_EQ(gpu::GaussianBlur::kernelCompilations().inUse, kernels);
}

} // namespace effectstest
