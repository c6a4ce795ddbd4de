#pragma once
// Encodes one render pass into a command buffer: the pass's load action when it is made,
// then draws with the pipeline, buffers, bytes, textures and samplers set at binding
// indices (see Library.h). Each draw takes the bindings as they are when it is encoded.

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/RenderPassDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gpu {

class Buffer;
class CommandBuffer;
class RenderPipelineState;
class SamplerState;
class Texture;

class RenderCommandEncoder {
public:
    void setLabel(std::string label) { m_label = std::move(label); }
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& pipeline);
    void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index);
    void setVertexBytes(const void* bytes, std::size_t length, int index);
    void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index);
    void setFragmentBytes(const void* bytes, std::size_t length, int index);
    void setFragmentTexture(const std::shared_ptr<Texture>& texture, int index);
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index);
    // Pixels of the target, origin top-left. Without one the whole target is drawn.
    void setViewport(const Viewport& viewport);
    void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount);
    void endEncoding();

    // Internal: one bound buffer or a copy of bound bytes.
    struct Binding {
        std::shared_ptr<Buffer> buffer;
        std::size_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };

    RenderCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer, const RenderPassDescriptor& pass);

private:
    struct DrawState {
        std::shared_ptr<RenderPipelineState> pipeline;
        std::map<int, Binding> vertex;
        std::map<int, Binding> fragment;
        std::map<int, std::shared_ptr<Texture>> textures;
        std::map<int, std::shared_ptr<SamplerState>> samplers;
        bool hasViewport = false;
        Viewport viewport;
    };
    static void execute(const DrawState& state, const std::shared_ptr<Texture>& target, PrimitiveType type,
                        int start, int count);
    bool usable(const char* what) const;

    std::shared_ptr<CommandBuffer> m_commandBuffer;
    RenderPassColorAttachmentDescriptor m_attachment;
    DrawState m_state;
    std::string m_label;
    bool m_ended = false;
};

} // namespace platform::gpu
