/*
 * Gathers a pipeline, textures and buffers by binding index, then records each dispatch with its
 * own copy of that state. Both dispatch calls end in `encode`, which checks the request and
 * appends a step to the command buffer. On commit, `execute` fetches the program built for the
 * threadgroup size and binds just the units and blocks which that program uses. It then dispatches
 * and copies the results back to textures and CPU buffers. After endEncoding the setters do
 * nothing and dispatches are refused.
 */
#include "platform/gpu/ComputeCommandEncoder.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/ComputePipelineState.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/Texture.h"

#include <GLES3/gl31.h>

#include <algorithm>

namespace platform::gpu {

namespace log = platform::foundation::log;

void ComputeCommandEncoder::setComputePipelineState(const std::shared_ptr<ComputePipelineState>& pipeline) {
    if (!m_ended) m_state.pipeline = pipeline;
}

void ComputeCommandEncoder::setTexture(const std::shared_ptr<Texture>& texture, int index) {
    if (!m_ended) m_state.textures[index] = texture;
}

// Shares its index space with setBytes: whichever was called last for an index wins.
void ComputeCommandEncoder::setBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) {
    if (!m_ended) m_state.buffers[index] = Binding{buffer, offset, {}};
}

// Copies the bytes now, so the caller may reuse its memory at once. A null pointer or zero length
// leaves an empty binding at the index.
void ComputeCommandEncoder::setBytes(const void* bytes, std::size_t length, int index) {
    if (m_ended) return;
    Binding b;
    if (bytes && length) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        b.bytes.assign(p, p + length);
    }
    m_state.buffers[index] = std::move(b);
}

// The grid is the full thread count: 4x3x1 groups of 8x8x1 threads give a grid of 32x24x1.
void ComputeCommandEncoder::dispatchThreadgroups(const Size3& groups, const Size3& tpg) {
    encode(groups, tpg, {groups.width * tpg.width, groups.height * tpg.height, groups.depth * tpg.depth});
}

void ComputeCommandEncoder::dispatchThreads(const Size3& threads, const Size3& tpg) {
    // Checked here because the rounding below divides by these sizes.
    if (tpg.width <= 0 || tpg.height <= 0 || tpg.depth <= 0) {
        log::error("GPU: dispatch with an empty threadgroup is ignored");
        return;
    }
    // Rounds up: 100 threads in groups of 8 give (100 + 7) / 8 = 13 groups, or 104 threads. The
    // grid passed on stays 100, so the kernel can tell the 4 extra threads apart.
    auto up = [](int n, int d) { return (n + d - 1) / d; };
    encode({up(threads.width, tpg.width), up(threads.height, tpg.height), up(threads.depth, tpg.depth)}, tpg,
           threads);
}

void ComputeCommandEncoder::endEncoding() {
    m_ended = true;
}

void ComputeCommandEncoder::encode(const Size3& groups, const Size3& tpg, const Size3& grid) {
    if (m_ended) {
        log::error("GPU: dispatch after endEncoding is ignored");
        return;
    }
    if (!m_state.pipeline) {
        log::error("GPU: dispatch without a compute pipeline state is ignored");
        return;
    }
    if (groups.width <= 0 || groups.height <= 0 || groups.depth <= 0) return;
    // The state is copied, so later setter calls affect only later dispatches. Buffers are shared,
    // not copied: their contents are read when the step runs, unlike setBytes data, which is fixed
    // when it is set.
    m_commandBuffer->record([state = m_state, groups, tpg, grid] { execute(state, groups, tpg, grid); });
}

void ComputeCommandEncoder::execute(const State& s, const Size3& groups, const Size3& tpg,
                                    const Size3& grid) {
    // May compile the kernel here, the first time this threadgroup size is used. A null result has
    // already been logged by the pipeline.
    const ComputePipelineState::Variant* v = s.pipeline->variant(tpg);
    if (!v) return;
    GlResources& gl = s.pipeline->function()->device()->gl();
    glUseProgram(v->program.get());
    // The location is -1 when the linked program has no active grid uniform.
    if (v->gridUniform >= 0)
        glUniform3ui(v->gridUniform, static_cast<GLuint>(grid.width), static_cast<GLuint>(grid.height),
                     static_cast<GLuint>(grid.depth));
    std::vector<const Texture*> writtenBack;
    for (int unit : v->imageUnits) {
        auto it = s.textures.find(unit);
        // One missing image drops the whole dispatch, whereas a missing sampled texture below is
        // just bound as 0.
        if (it == s.textures.end() || !it->second) {
            log::error("GPU: kernel image " + std::to_string(unit) + " has no texture; dispatch skipped");
            return;
        }
        const Texture& t = *it->second;
        // The kernel works on the shadow image, so it needs the texture's current texels first.
        // Only textures with shader-write usage are noted for copying back.
        if (t.needsImageShadow()) {
            t.copyToImageShadow();
            if (t.usage() & TextureUsageShaderWrite) writtenBack.push_back(&t);
        }
        glBindImageTexture(static_cast<GLuint>(unit), t.imageName(), 0, GL_FALSE, 0, GL_READ_WRITE,
                           t.imageFormat());
    }
    for (int unit : v->textureUnits) {
        auto it = s.textures.find(unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, it == s.textures.end() || !it->second ? 0 : it->second->glName());
        // A sampler object overrides the texture's own sampling parameters, so every kernel
        // texture is read with the default sampler.
        glBindSampler(static_cast<GLuint>(unit), gl.defaultSampler());
    }
    // Finds the bytes for an index from either kind of binding. With a 256-byte buffer and offset
    // 64 it gives 192 bytes starting at 64; an offset at or past the end gives length 0, and an
    // unset index gives nullptr.
    auto data = [&](int index, std::size_t& length) -> const std::uint8_t* {
        auto it = s.buffers.find(index);
        length = 0;
        if (it == s.buffers.end()) return nullptr;
        const Binding& b = it->second;
        if (b.buffer) {
            length = b.offset < b.buffer->length() ? b.buffer->length() - b.offset : 0;
            return static_cast<const std::uint8_t*>(b.buffer->contents()) + (length ? b.offset : 0);
        }
        length = b.bytes.size();
        return b.bytes.data();
    };
    for (int index : v->uniformBlocks) {
        std::size_t length = 0;
        const std::uint8_t* bytes = data(index, length);
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(index),
                         gl.streamBuffer(GL_UNIFORM_BUFFER, bytes, length));
    }
    std::vector<Buffer*> storage;
    for (int index : v->storageBlocks) {
        auto it = s.buffers.find(index);
        if (it != s.buffers.end() && it->second.buffer) {
            Buffer& b = *it->second.buffer;
            // Uploads the whole buffer and binds only the part from the offset on, because the
            // later download copies the whole buffer back.
            const GLuint name = b.upload(GL_SHADER_STORAGE_BUFFER);
            const auto offset = static_cast<GLintptr>(std::min(it->second.offset, b.length()));
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), name, offset,
                              static_cast<GLsizeiptr>(b.length()) - offset);
            storage.push_back(&b);
        } else {
            // Inline bytes go through a stream buffer, and whatever the kernel writes there is not
            // read back.
            std::size_t length = 0;
            const std::uint8_t* bytes = data(index, length);
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index),
                             gl.streamBuffer(GL_SHADER_STORAGE_BUFFER, bytes, length));
        }
    }
    glDispatchCompute(static_cast<GLuint>(groups.width), static_cast<GLuint>(groups.height),
                      static_cast<GLuint>(groups.depth));
    // Makes the kernel's image and buffer writes visible to the copies and mappings that follow;
    // without it they could read old data.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    for (const Texture* t : writtenBack)
        t->copyFromImageShadow();
    // Mapping for read waits for the dispatch to finish, so the CPU contents are up to date by the
    // time this step returns.
    for (Buffer* b : storage)
        b->download();
}

} // namespace platform::gpu
