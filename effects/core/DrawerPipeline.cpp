/*
 * Builds render pipelines and encodes quad passes with them. A pipeline reaches its drawer in one
 * of two ways: `buildAhead` makes it and `adoptAhead` parks it in a map until `get` takes it out,
 * or `get` builds it from the shared resources. `draw` begins with `get`, so adopting helps only
 * drawers that have not drawn yet. Both ways share one descriptor function, which keeps a pipeline
 * built ahead identical to one built on demand.
 */
#include "effects/core/DrawerPipeline.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Shutdown.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"
#include "platform/gpu/RenderPipelineDescriptor.h"
#include "platform/gpu/RenderPipelineState.h"

namespace tintora {

namespace gpu = platform::gpu;

DrawerPipeline::DrawerPipeline(std::string fragmentName, bool transformVertex, bool maskBlending)
    : DrawerPipeline(std::move(fragmentName), transformVertex,
                     maskBlending ? Blending::sourceOver : Blending::none) {}

DrawerPipeline::DrawerPipeline(std::string fragmentName, bool transformVertex, Blending blending)
    : m_fragmentName(std::move(fragmentName)), m_transformVertex(transformVertex), m_blending(blending) {}

DrawerPipeline::DrawerPipeline(const Kind& kind)
    : DrawerPipeline(kind.fragmentName, kind.transformVertex, kind.blending) {}

namespace {

// The descriptor of a drawer's pipeline with `library`'s functions (none missing: `error`
// says which otherwise).
std::optional<gpu::RenderPipelineDescriptor> descriptorOf(const DrawerPipeline::Kind& kind,
                                                          const gpu::Library& library, std::string& error) {
    gpu::RenderPipelineDescriptor d;
    d.label = kind.fragmentName;
    d.vertexFunction = library.newFunction(kind.transformVertex ? "vertex_func_transform" : "vertex_func");
    d.fragmentFunction = library.newFunction(kind.fragmentName);
    if (!d.vertexFunction || !d.fragmentFunction) {
        error = "missing function for " + kind.fragmentName;
        return std::nullopt;
    }
    auto& a = d.colorAttachments[0];
    // Fixed for each kind, so a pass's target has to be a BGRA8Unorm texture as well.
    a.pixelFormat = gpu::PixelFormat::BGRA8Unorm;
    if (kind.blending == DrawerPipeline::Blending::max) {
        a.blendingEnabled = true;
        a.rgbBlendOperation = gpu::BlendOperation::Max;
        a.alphaBlendOperation = gpu::BlendOperation::Max;
        a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = gpu::BlendFactor::One;
        a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = gpu::BlendFactor::One;
    } else if (kind.blending == DrawerPipeline::Blending::sourceOver) {
        a.blendingEnabled = true;
        a.rgbBlendOperation = gpu::BlendOperation::Add;
        a.alphaBlendOperation = gpu::BlendOperation::Add;
        // The factor multiplies the fragment's colour by its alpha here. Alpha gets the same
        // factors, so an output alpha of 0.5 over a target alpha of 1 leaves 0.5 × 0.5 + 1 × 0.5 =
        // 0.75.
        a.sourceRGBBlendFactor = gpu::BlendFactor::SourceAlpha;
        a.sourceAlphaBlendFactor = gpu::BlendFactor::SourceAlpha;
        a.destinationRGBBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
        a.destinationAlphaBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    }
    return d;
}

// Pipelines built ahead and not yet taken by their drawer (main thread only).
std::map<DrawerPipeline::Kind, std::shared_ptr<gpu::RenderPipelineState>>& pipelinesAhead() {
    static std::map<DrawerPipeline::Kind, std::shared_ptr<gpu::RenderPipelineState>> pipelines;
    return pipelines;
}

} // namespace

// Results are written back into `kinds`. After an early return the remaining entries keep the
// pipeline they came with, normally none, and `adoptAhead` passes over those without one.
void DrawerPipeline::buildAhead(const std::shared_ptr<gpu::Device>& device,
                                const std::shared_ptr<gpu::Library>& library, std::vector<Ahead>& kinds,
                                bool inDeviceContext) {
    if (!device || !library) return;
    for (auto& ahead : kinds) {
        // The app is ending: the driver's compiler is not started again for work nobody will use.
        if (platform::foundation::Shutdown::requested()) return;
        std::string error;
        auto d = descriptorOf(ahead.kind, *library, error);
        ahead.pipeline = d ? device->newRenderPipelineState(*d, &error) : nullptr;
        if (!ahead.pipeline) {
            platform::foundation::log::error("Pipeline State Creation Error: " + error);
            // One kind's failure does not hold up the others; its drawer tries again itself in
            // `get`.
            continue;
        }
        ahead.pipeline->drawOnceAhead(ahead.textureFormats);
        // Photos at the editors' working size have a side of 2048 (a power of two) across,
        // down or both; others and the previews have neither.
        if (inDeviceContext && ahead.samplesPhoto)
            for (const auto& [w, h] : {std::pair{4, 3}, std::pair{3, 4}, std::pair{4, 4}})
                ahead.pipeline->drawOnceAhead(ahead.textureFormats, w, h);
    }
}

void DrawerPipeline::adoptAhead(std::vector<Ahead> built) {
    // Null pipelines are left out because `get` would take one as its final result and never
    // build. For a kind already waiting, `emplace` keeps the earlier entry.
    for (auto& ahead : built)
        if (ahead.pipeline) pipelinesAhead().emplace(ahead.kind, std::move(ahead.pipeline));
}

// Returns null after a failed build. Concurrent first callers wait in `call_once` until one of
// them has finished, then all read the same result.
std::shared_ptr<gpu::RenderPipelineState> DrawerPipeline::get() {
    std::call_once(m_once, [this] {
        const Kind kind{m_fragmentName, m_transformVertex, m_blending};
        // Built ahead at launch: taken by the one drawer pipeline of its kind (the drawers of a
        // class share it), and let go of here.
        if (auto it = pipelinesAhead().find(kind); it != pipelinesAhead().end()) {
            m_pipeline = std::move(it->second);
            // With the entry gone, a second `DrawerPipeline` of the same kind would build its own.
            pipelinesAhead().erase(it);
            return;
        }
        auto& res = RenderingResources::shared();
        // This return uses up the once flag too: the device and library must exist before the
        // first call, or this pipeline stays null for good.
        if (!res.device || !res.defaultLibrary) return;
        std::string error;
        if (auto d = descriptorOf(kind, *res.defaultLibrary, error))
            m_pipeline = res.device->newRenderPipelineState(*d, &error);
        if (!m_pipeline) platform::foundation::log::error("Pipeline State Creation Error: " + error);
    });
    return m_pipeline;
}

// The pipeline, target and list sizes are checked before a command buffer is taken, so a pass
// refused there leaves a caller's buffer untouched.
bool DrawerPipeline::draw(const Pass& pass) {
    auto pipeline = get();
    if (!pipeline || !pass.target) return false;
    // Eight floats are four vertices of two, which the draw below reads. Longer lists pass, but
    // only their first four vertices are used.
    if ((!pass.vertices.empty() && pass.vertices.size() < 8) ||
        (!pass.texCoords.empty() && pass.texCoords.size() < 8))
        return false;
    auto& res = RenderingResources::shared();
    auto cb = pass.commandBuffer;
    // Decides who commits: with a caller's buffer the pass is only encoded, and nothing runs until
    // the caller commits it.
    const bool own = !cb;
    if (own) {
        if (!res.commandQueue) return false;
        cb = res.commandQueue->commandBuffer();
        if (!cb) return false;
    }
    gpu::RenderPassDescriptor rp;
    rp.colorAttachments[0].texture = pass.target;
    rp.colorAttachments[0].loadAction = pass.loadAction;
    rp.colorAttachments[0].clearColor = pass.clearColor;
    auto enc = cb->renderCommandEncoder(rp);
    if (!enc) return false;
    enc->setRenderPipelineState(pipeline);
    // An empty list binds the shared standard buffer; a custom one costs a new buffer on each
    // pass.
    auto listBuffer = [&](const std::vector<float>& list, const std::shared_ptr<gpu::Buffer>& standard) {
        return list.empty() ? standard : res.device->newBuffer(list.data(), list.size() * sizeof(float));
    };
    enc->setVertexBuffer(listBuffer(pass.vertices, res.standardVertexBuffer), 0, 0);
    enc->setVertexBuffer(listBuffer(pass.texCoords, res.standardTextureBuffer), 0, 1);
    if (pass.matrix) enc->setVertexBytes(pass.matrix->data(), sizeof(Matrix4), 2);
    for (const auto& [index, texture] : pass.textures)
        enc->setFragmentTexture(texture, index);
    for (const auto& [index, bytes] : pass.fragmentBytes)
        enc->setFragmentBytes(bytes.data(), bytes.size(), index);
    for (const auto& [index, bytes] : pass.fragmentBuffers)
        enc->setFragmentBuffer(res.device->newBuffer(bytes.data(), bytes.size()), 0, index);
    // Four strip vertices make two triangles, 0-1-2 and 1-2-3, sharing the edge 1-2.
    enc->drawPrimitives(gpu::PrimitiveType::TriangleStrip, 0, 4);
    // Encoding must end before the buffer is committed or the caller opens another encoder on it.
    enc->endEncoding();
    // Presentation is scheduled on the command buffer, so it has to be requested before the
    // commit.
    if (pass.drawable) cb->presentDrawable(pass.drawable);
    if (own) cb->commit();
    return true;
}

} // namespace tintora
