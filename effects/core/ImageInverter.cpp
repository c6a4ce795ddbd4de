#include "effects/core/ImageInverter.h"

#include "effects/core/RenderingResources.h"
#include "platform/foundation/Log.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/ComputeCommandEncoder.h"
#include "platform/gpu/ComputePipelineState.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/Texture.h"

#include <mutex>

namespace tintora {

namespace gpu = platform::gpu;

namespace {
std::shared_ptr<gpu::ComputePipelineState> inverterPipeline() {
    static std::once_flag once;
    static std::shared_ptr<gpu::ComputePipelineState> pipeline;
    std::call_once(once, [] {
        auto& res = RenderingResources::shared();
        if (!res.device || !res.defaultLibrary) return;
        std::string error = "no function imageInverter";
        if (auto fn = res.defaultLibrary->newFunction("imageInverter"))
            pipeline = res.device->newComputePipelineState(fn, &error);
        if (!pipeline) platform::foundation::log::error("Pipeline State Creation Error: " + error);
    });
    return pipeline;
}
} // namespace

platform::graphics::ImagePtr ImageInverter::invert(const platform::graphics::ImagePtr& image) {
    auto pipeline = inverterPipeline();
    if (!pipeline) return nullptr;
    auto& res = RenderingResources::shared();
    auto input = res.makeTexture(image);
    if (!input) return nullptr;
    const int w = input->width(), h = input->height();
    auto output = res.makeTargetTexture(w, h);
    if (!output || !res.commandQueue) return nullptr;
    auto cb = res.commandQueue->commandBuffer();
    auto enc = cb ? cb->computeCommandEncoder() : nullptr;
    if (!enc) return nullptr;
    enc->setComputePipelineState(pipeline);
    enc->setTexture(input, 0);
    enc->setTexture(output, 1);
    enc->dispatchThreadgroups({w / 16 + 1, h / 16 + 1, 1}, {16, 16, 1});
    enc->endEncoding();
    cb->commit();
    return res.makeImage(output, true);
}

} // namespace tintora
