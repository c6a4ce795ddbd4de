#include "effects/core/EffectWarmUp.h"

#include "effects/core/RenderingResources.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/Library.h"

namespace tintora {

namespace gpu = platform::gpu;

std::vector<DrawerPipeline::Ahead> EffectWarmUp::drawerPipelines() {
    using B = DrawerPipeline::Blending;
    const auto kind = [](const char* fragment, bool transformVertex, B blending = B::none,
                         std::map<int, gpu::PixelFormat> formats = {}) {
        return DrawerPipeline::Ahead{{fragment, transformVertex, blending}, std::move(formats), nullptr};
    };
    return {
        // The blur's compose reads its blurred copy from the blur's RGBA target.
        kind("backgroundBlurFragment", false, B::none, {{1, gpu::PixelFormat::RGBA8Unorm}}),
        kind("basicDrawerFragment", false),
        kind("doubleExpoDrawerFragment", false),
        kind("overlayDrawerFragment", false),
        kind("transformDrawFragment", true),
        kind("maskDrawerFragment", true, B::sourceOver),
        kind("maskedMetalDrawerFragment", false),
        kind("imageMaskingDrawerFragment", false),
        kind("colorExtractMetalDrawerFragment", true),
        kind("colorExtractMetalDrawerFragment", true, B::max),
        kind("maxBlendingMetalDrawerFragment", false),
        kind("PhotoPopDrawerFragment", false),
    };
}

namespace {

struct MadeAhead {
    std::shared_ptr<gpu::Library> library;
    std::vector<DrawerPipeline::Ahead> pipelines = EffectWarmUp::drawerPipelines();
};

} // namespace

void EffectWarmUp::start(std::function<void()> done) {
    static bool started = false;
    if (started) {
        if (done) platform::foundation::dispatch::main().async(std::move(done));
        return;
    }
    started = true;
    // The device's context is made on a background thread; only the device's adoption of it,
    // the start of the work ahead and the adoption of what it made come back to the main thread.
    gpu::Device::prepareSystemDefault([done = std::move(done)]() mutable {
        auto device = gpu::Device::createSystemDefault();
        if (!device) {
            if (done) done();
            return;
        }
        auto made = std::make_shared<MadeAhead>();
        device->runAhead(
            [device, made] {
                platform::foundation::trace::Span span("effects.pipelines.ahead");
                made->library = device->newDefaultLibrary();
                DrawerPipeline::buildAhead(device, made->library, made->pipelines);
            },
            [device, made, done = std::move(done)](bool) mutable {
                RenderingResources::adoptLibraryMadeAhead(std::move(made->library));
                DrawerPipeline::adoptAhead(std::move(made->pipelines));
                static std::shared_ptr<void> blurKernels;
                blurKernels = gpu::GaussianBlur::buildKernelsAhead(device, std::move(done));
            });
    });
}

} // namespace tintora
