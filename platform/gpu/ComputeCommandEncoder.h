#pragma once
// Encodes compute dispatches: a kernel with textures, buffers and bytes at binding indices
// (see Library.h). BGRA8Unorm textures are bound for load/store through an RGBA8 copy that
// is filled before the dispatch and, for textures with shader-write usage, copied back
// after it, so texels a kernel does not write keep their values.

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform::gpu {

class Buffer;
class CommandBuffer;
class ComputePipelineState;
class Texture;

class ComputeCommandEncoder {
public:
    void setComputePipelineState(const std::shared_ptr<ComputePipelineState>& pipeline);
    void setTexture(const std::shared_ptr<Texture>& texture, int index);
    void setBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index);
    void setBytes(const void* bytes, std::size_t length, int index);
    // `groups` threadgroups of `threadsPerThreadgroup` threads each.
    void dispatchThreadgroups(const Size3& groups, const Size3& threadsPerThreadgroup);
    // `threads` threads in all, in groups of `threadsPerThreadgroup` (the last group in each
    // direction may reach past the grid; kernels check their bounds).
    void dispatchThreads(const Size3& threads, const Size3& threadsPerThreadgroup);
    void endEncoding();

    explicit ComputeCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer)
        : m_commandBuffer(std::move(commandBuffer)) {}

private:
    struct Binding {
        std::shared_ptr<Buffer> buffer;
        std::size_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct State {
        std::shared_ptr<ComputePipelineState> pipeline;
        std::map<int, std::shared_ptr<Texture>> textures;
        std::map<int, Binding> buffers;
    };
    void encode(const Size3& groups, const Size3& threadsPerThreadgroup, const Size3& grid);
    static void execute(const State& state, const Size3& groups, const Size3& tpg, const Size3& grid);

    std::shared_ptr<CommandBuffer> m_commandBuffer;
    State m_state;
    bool m_ended = false;
};

} // namespace platform::gpu
