#include "effects/core/DrawerPipeline.h"

#include "platform/foundation/Log.h"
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

std::shared_ptr<gpu::RenderPipelineState> DrawerPipeline::get() {
    std::call_once(m_once, [this] {
        auto& res = RenderingResources::shared();
        if (!res.device || !res.defaultLibrary) return;
        gpu::RenderPipelineDescriptor d;
        d.label = m_fragmentName;
        d.vertexFunction =
            m_transformVertex ? res.standardTransformVertexFunction : res.standardVertexFunction;
        d.fragmentFunction = res.defaultLibrary->newFunction(m_fragmentName);
        auto& a = d.colorAttachments[0];
        a.pixelFormat = gpu::PixelFormat::BGRA8Unorm;
        if (m_blending == Blending::max) {
            a.blendingEnabled = true;
            a.rgbBlendOperation = gpu::BlendOperation::Max;
            a.alphaBlendOperation = gpu::BlendOperation::Max;
            a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = gpu::BlendFactor::One;
            a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = gpu::BlendFactor::One;
        } else if (m_blending == Blending::sourceOver) {
            a.blendingEnabled = true;
            a.rgbBlendOperation = gpu::BlendOperation::Add;
            a.alphaBlendOperation = gpu::BlendOperation::Add;
            a.sourceRGBBlendFactor = gpu::BlendFactor::SourceAlpha;
            a.sourceAlphaBlendFactor = gpu::BlendFactor::SourceAlpha;
            a.destinationRGBBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
            a.destinationAlphaBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
        }
        std::string error;
        if (!d.vertexFunction || !d.fragmentFunction)
            error = "missing function for " + m_fragmentName;
        else
            m_pipeline = res.device->newRenderPipelineState(d, &error);
        if (!m_pipeline) platform::foundation::log::error("Pipeline State Creation Error: " + error);
    });
    return m_pipeline;
}

bool DrawerPipeline::draw(const Pass& pass) {
    auto pipeline = get();
    if (!pipeline || !pass.target) return false;
    if ((!pass.vertices.empty() && pass.vertices.size() < 8) ||
        (!pass.texCoords.empty() && pass.texCoords.size() < 8))
        return false;
    auto& res = RenderingResources::shared();
    auto cb = pass.commandBuffer;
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
    enc->drawPrimitives(gpu::PrimitiveType::TriangleStrip, 0, 4);
    enc->endEncoding();
    if (pass.drawable) cb->presentDrawable(pass.drawable);
    if (own) cb->commit();
    return true;
}

} // namespace tintora
