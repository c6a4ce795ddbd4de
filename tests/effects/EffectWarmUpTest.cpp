// After the launch's warm-up, an effect editor's first open and first preview build no
// program on the main thread: the shader library, every drawer's pipeline, the blur's kernels
// and its fragment passes were built ahead on the device's background thread.

#include "effects/core/EffectWarmUp.h"
#include "EditorFixture.h"
#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"
#include "effects/core/RenderingResources.h"
#include "effects/editors/BackgroundBlurEditingVC.h"
#include "effects/editors/PhotoPopViewController.h"
#include "effects/editors/SplitColorVC.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shutdown.h"
#include "platform/gpu/GaussianBlur.h"

#include <functional>

namespace effectstest {

namespace ui = platform::ui;
namespace gpu = platform::gpu;

class EffectWarmUpTest : public EditorFixture {
public:
    // For the table's cases.
    using EditorFixture::advance;
    using EditorFixture::tap;

protected:
    // Large enough that the screen shows it reduced: the slider's frames are previews at the
    // screen's size, a size the open did not draw at.
    static constexpr int W = 800, H = 600;
    static ImagePtr photo() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                v.insert(v.end(),
                         {std::uint8_t(x % 200), std::uint8_t(y % 180), std::uint8_t((x + y) % 250), 255});
        return image(W, H, std::move(v));
    }
    // Subject dark: the middle third of the columns.
    static ImagePtr mask() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t m = (x >= W / 3 && x < 2 * W / 3) ? 0 : 255;
                v.insert(v.end(), {m, m, m, 255});
            }
        return image(W, H, std::move(v));
    }
};

struct EditorCase {
    const char* name;
    // Pushes the editor (its first frame drawn), then moves its main control once.
    std::function<void(EffectWarmUpTest&, const std::function<void(const ui::ViewControllerPtr&)>& push)> run;
};

TEST_F(EffectWarmUpTest, AfterTheWarmUpAnEditorsOpenAndFirstPreviewBuildNoProgram) {
    bool done = false;
    EffectWarmUp::start([&] { done = true; });
    harness->settle();
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(done);
    ASSERT_GT(gpu::Device::programBuilds().ahead, 0u);

    const EditorCase cases[] = {
        {"background blur",
         [](EffectWarmUpTest& t, const auto& push) {
             auto vc = ui::make<BackgroundBlurEditingVC>();
             vc->projectModel = BackgroundBlurProjectModel::create(photo(), mask());
             push(vc);
             auto canvas = vc->canvasView->drawingCanvas;
             ASSERT_TRUE(canvas);
             ASSERT_EQ(canvas->renderCount, 1);
             // Previews at the screen's size, at a full-size strength and a reduced one, then
             // the full picture as the finger lifts.
             for (float strength : {0.05f, 0.6f}) {
                 vc->sliderWithLabelValueChanged(strength);
                 t.advance(1.0 / 60);
             }
             EXPECT_EQ(canvas->previewRenderCount, 2);
             vc->canvasView->finishRefresh();
             EXPECT_TRUE(canvas->isUpToDate());
         }},
        {"split colour",
         [](EffectWarmUpTest& t, const auto& push) {
             auto vc = ui::make<SplitColorVC>();
             vc->projectModel = SplitColorProjectModel::create(photo(), mask());
             push(vc);
             t.advance(1);
             vc->sliderWithLabelValueChanged(0.7f);
             t.advance(1.0 / 60);
         }},
        {"pop",
         [](EffectWarmUpTest& t, const auto& push) {
             auto vc = ui::make<PhotoPopViewController>();
             vc->image = photo();
             push(vc);
             ASSERT_TRUE(vc->canvasContainerView->photoPopMetalCanvas);
             t.tap("popEffect_blue");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto builds = gpu::Device::programBuilds().onDeviceThread;
        const auto kernels = gpu::GaussianBlur::kernelCompilations().inUse;
        c.run(*this, [this](const ui::ViewControllerPtr& vc) { push(vc); });
        EXPECT_EQ(gpu::Device::programBuilds().onDeviceThread, builds);
        EXPECT_EQ(gpu::GaussianBlur::kernelCompilations().inUse, kernels);
        nav->popToRootViewController(false);
        advance(1);
    }
}

// The warm-up's worker may be inside the driver's compiler as the app ends; it starts no
// further program then, so the end waits for one compilation at most.
TEST_F(EffectWarmUpTest, AsTheAppEndsTheWarmUpStartsNoFurtherProgram) {
    auto& res = RenderingResources::shared();
    ASSERT_TRUE(res.device && res.defaultLibrary);
    namespace k = drawerKinds;
    std::vector<DrawerPipeline::Ahead> kinds = {{k::basic, {}, nullptr, true},
                                                {k::overlay, {}, nullptr, false}};
    const auto before = gpu::Device::programBuilds();
    platform::foundation::Shutdown::request();
    DrawerPipeline::buildAhead(res.device, res.defaultLibrary, kinds, false);
    platform::foundation::Shutdown::resetForTesting();
    EXPECT_EQ(gpu::Device::programBuilds().onDeviceThread, before.onDeviceThread);
    EXPECT_EQ(gpu::Device::programBuilds().ahead, before.ahead);
    for (const auto& ahead : kinds)
        EXPECT_FALSE(ahead.pipeline);
    DrawerPipeline::buildAhead(res.device, res.defaultLibrary, kinds, false);
    for (const auto& ahead : kinds)
        EXPECT_TRUE(ahead.pipeline) << "built once the app goes on";
}

} // namespace effectstest
