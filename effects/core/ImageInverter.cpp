/*
 * Inverts premultiplied pictures along two independent paths. The CPU path walks the bytes once
 * into a new buffer, while the GPU path uploads the picture as a texture, runs a compute kernel
 * into a second texture and reads that back. The GPU path depends on a pipeline kept for the whole
 * process and on the shared rendering resources, and it gives up with null as soon as one of them
 * is missing.
 */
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

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tintora {

namespace gpu = platform::gpu;

namespace {
std::shared_ptr<gpu::ComputePipelineState> inverterPipeline() {
    static std::once_flag once;
    static std::shared_ptr<gpu::ComputePipelineState> pipeline;
    // The early return completes the once flag too, so a first call without a device or library
    // leaves the pipeline null for the rest of the process.
    std::call_once(once, [] {
        auto& res = RenderingResources::shared();
        if (!res.device || !res.defaultLibrary) return;
        // This text is what gets logged when the library has no such function; otherwise the
        // pipeline call receives the string for its own message.
        std::string error = "no function imageInverter";
        if (auto fn = res.defaultLibrary->newFunction("imageInverter"))
            pipeline = res.device->newComputePipelineState(fn, &error);
        if (!pipeline) platform::foundation::log::error("Pipeline State Creation Error: " + error);
    });
    return pipeline;
}
} // namespace

platform::graphics::ImagePtr ImageInverter::invert(const platform::graphics::ImagePtr& image) {
    if (!image || !image->data() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    auto out = platform::graphics::Image::allocatePixels(w, h);
    if (!out) return nullptr;
    const std::uint8_t* in = image->data();
    std::uint8_t* o = out.get();
    // The loop takes the data as packed four-byte pixels with alpha last, so the byte count must
    // not exceed the w x h pixels allocated for the output.
    const std::size_t n = image->byteCount();
    // Premultiplied: inverting the unpremultiplied colour and multiplying again is a - v
    // (0 where a colour exceeds its alpha, as the kernel's clamped store gives). Written
    // branch-free so the compiler vectorises the loop.
    for (std::size_t i = 0; i < n; i += 4) {
        const int a = in[i + 3];
        for (int c = 0; c < 3; ++c) {
            // With alpha 128, a colour of 100 becomes 28, and a colour of 140 would give -12 and
            // is stored as 0.
            const int v = a - in[i + c];
            o[i + c] = static_cast<std::uint8_t>(v < 0 ? 0 : v);
        }
        o[i + 3] = static_cast<std::uint8_t>(a);
    }
    return platform::graphics::Image::adopt(w, h, std::move(out));
}

platform::graphics::ImagePtr ImageInverter::invertOnGpu(const platform::graphics::ImagePtr& image) {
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
    // The added group covers the remainder of the division: 100 pixels give 7 groups, or 112
    // threads. An exact multiple gets a surplus group (96 also gives 7), so the kernel is also run
    // at positions beyond the edge.
    enc->dispatchThreadgroups({w / 16 + 1, h / 16 + 1, 1}, {16, 16, 1});
    enc->endEncoding();
    cb->commit();
    return res.makeImage(output, true);
}

} // namespace tintora
