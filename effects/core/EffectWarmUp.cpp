#include "effects/core/EffectWarmUp.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/RenderingResources.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/Library.h"

namespace tintora {

namespace gpu = platform::gpu;

namespace {

// The drawers' pipelines built ahead: every drawer of the effect editors, with the formats of
// the textures each samples.
std::vector<DrawerPipeline::Ahead> drawerPipelines() {
    namespace k = drawerKinds;
    // `photo`: the drawer samples the editor's photo (not only pictures from the app's packs,
    // brush stamps or previews).
    const auto ahead = [](const DrawerPipeline::Kind& kind, bool photo,
                          std::map<int, gpu::PixelFormat> formats = {}) {
        return DrawerPipeline::Ahead{kind, std::move(formats), nullptr, photo};
    };
    return {
        // The blur's compose reads its blurred copy from the blur's RGBA target.
        ahead(k::backgroundBlur, true, {{1, gpu::PixelFormat::RGBA8Unorm}}),
        ahead(k::basic, true),
        ahead(k::doubleExpo, true),
        ahead(k::overlay, false),
        ahead(k::transform, false),
        ahead(k::mask, false),
        ahead(k::masked, true),
        ahead(k::imageMasking, true),
        ahead(k::colorExtract, true),
        ahead(k::colorExtractMax, true),
        ahead(k::maxBlending, true),
        ahead(k::photoPop, true),
    };
}

struct MadeAhead {
    bool inDeviceContext = false;
    std::shared_ptr<void> blur;
    std::shared_ptr<gpu::Library> library;
    std::vector<DrawerPipeline::Ahead> pipelines = drawerPipelines();
};

// The editors' library (unless one is given) and drawers' pipelines, each drawn with once.
void buildAhead(const std::shared_ptr<gpu::Device>& device, MadeAhead& made, bool inDeviceContext) {
    platform::foundation::trace::Span span("effects.pipelines.ahead");
    if (!made.library) made.library = device->newDefaultLibrary();
    DrawerPipeline::buildAhead(device, made.library, made.pipelines, inDeviceContext);
}

// Main thread: hands over what was made, then starts the blur's kernels.
void adopt(const std::shared_ptr<gpu::Device>& device, MadeAhead& made, std::function<void()> done) {
    RenderingResources::adoptLibraryMadeAhead(std::move(made.library));
    DrawerPipeline::adoptAhead(std::move(made.pipelines));
    static std::shared_ptr<void> blur;
    if (made.blur) {
        blur = std::move(made.blur);
        if (done) done();
        return;
    }
    blur = gpu::GaussianBlur::buildKernelsAhead(device, std::move(done));
}

} // namespace

void EffectWarmUp::start(std::function<void()> done) {
    static bool started = false;
    if (started) {
        if (done) platform::foundation::dispatch::main().async(std::move(done));
        return;
    }
    started = true;
    // The device and its context are made on a background thread, and the editors' programs
    // and the blur's kernels built there in that context before the main thread adopts it: the
    // driver's code for them is then that context's own. Only the adoption comes to the main
    // thread.
    auto made = std::make_shared<MadeAhead>();
    gpu::Device::prepareSystemDefault(
        [made, done = std::move(done)]() mutable {
            auto device = gpu::Device::createSystemDefault();
            if (!device) {
                if (done) done();
                return;
            }
            if (made->inDeviceContext) {
                adopt(device, *made, std::move(done));
                return;
            }
            // The device was made before (it was not made for this warm-up), and with it the
            // shared resources and their library: the pipelines are built with that library in
            // the device's background context.
            made->library = RenderingResources::shared().defaultLibrary;
            device->runAhead([device, made] { buildAhead(device, *made, false); },
                             [device, made, done = std::move(done)](bool) mutable {
                                 adopt(device, *made, std::move(done));
                             });
        },
        [made](const std::shared_ptr<gpu::Device>& device) {
            buildAhead(device, *made, true);
            // Handed over before the device is, so that shared resources made at once (a photo
            // given at launch) take it rather than compiling their own on the main thread.
            RenderingResources::adoptLibraryMadeAhead(made->library);
            made->blur = gpu::GaussianBlur::buildAheadInDeviceContext(device);
            made->inDeviceContext = true;
        });
}

} // namespace tintora
