/*
 * Turns encoder calls into GL work that is recorded on the command buffer as closures. The setters
 * only edit m_state; drawPrimitives checks it and captures a copy, and execute later applies that
 * copy to GL from scratch, so draws do not depend on state left by earlier ones. The constructor
 * records the load action first, which puts it ahead of the pass's draws.
 * RenderPipelineState::drawOnceAhead issues one small draw with throwaway objects, sharing
 * applyBlending with the real path.
 */
#include "platform/gpu/RenderCommandEncoder.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/RenderPipelineState.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/Texture.h"

#include <GLES3/gl31.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gpu {

namespace log = platform::foundation::log;

namespace {

GLenum blendFactor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SourceColor:
        return GL_SRC_COLOR;
    case BlendFactor::OneMinusSourceColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SourceAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestinationColor:
        return GL_DST_COLOR;
    case BlendFactor::OneMinusDestinationColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DestinationAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::OneMinusDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enum; as a source factor it leaves the colour unscaled.
    return GL_ONE;
}

GLenum blendOperation(BlendOperation op) {
    switch (op) {
    case BlendOperation::Add:
        return GL_FUNC_ADD;
    case BlendOperation::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOperation::ReverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min:
        return GL_MIN;
    case BlendOperation::Max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum primitive(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Point:
        return GL_POINTS;
    case PrimitiveType::Line:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::Triangle:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

// Holds the buffer itself, not a copy: its contents are fetched in execute, not when it is bound.
RenderCommandEncoder::Binding bufferBinding(const std::shared_ptr<Buffer>& buffer, std::size_t offset) {
    RenderCommandEncoder::Binding b;
    b.buffer = buffer;
    b.offset = offset;
    return b;
}

RenderCommandEncoder::Binding bytesBinding(const void* bytes, std::size_t length) {
    RenderCommandEncoder::Binding b;
    // The bytes are copied, so the caller may reuse its memory at once. Null or empty input gives
    // a binding with neither buffer nor bytes, which bindingData reports as length 0.
    if (bytes && length) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        b.bytes.assign(p, p + length);
    }
    return b;
}

// The bytes of a binding (buffer contents from its offset, or the copied bytes).
const std::uint8_t* bindingData(const RenderCommandEncoder::Binding& b, std::size_t& length) {
    if (b.buffer) {
        // An offset at or past the end gives length 0 and leaves the pointer at the start, so it
        // never points outside the buffer. With 64 bytes and offset 48, 16 remain; with offset 64,
        // none.
        length = b.offset < b.buffer->length() ? b.buffer->length() - b.offset : 0;
        return static_cast<const std::uint8_t*>(b.buffer->contents()) + (length ? b.offset : 0);
    }
    length = b.bytes.size();
    return b.bytes.data();
}

// The pipeline's blending as GL state.
void applyBlending(const RenderPipelineColorAttachmentDescriptor& a) {
    // GL keeps the blend switch between draws, so an unblended pipeline has to turn it off itself.
    if (!a.blendingEnabled) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquationSeparate(blendOperation(a.rgbBlendOperation), blendOperation(a.alphaBlendOperation));
    glBlendFuncSeparate(blendFactor(a.sourceRGBBlendFactor), blendFactor(a.destinationRGBBlendFactor),
                        blendFactor(a.sourceAlphaBlendFactor), blendFactor(a.destinationAlphaBlendFactor));
}

} // namespace

RenderCommandEncoder::RenderCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer,
                                           const RenderPassDescriptor& pass)
    : m_commandBuffer(std::move(commandBuffer)), m_attachment(pass.colorAttachments[0]) {
    // The closure takes a copy because it may run after the encoder is gone; the copy also keeps
    // the target texture alive.
    auto attachment = m_attachment;
    m_commandBuffer->record([attachment] {
        const auto& t = attachment.texture;
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
        if (attachment.loadAction == LoadAction::Clear) {
            // glClear obeys the scissor rectangle and the colour mask. Both are opened up so that
            // every texel and channel is cleared.
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            const ClearColor& c = attachment.clearColor;
            glClearColor(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                         static_cast<float>(c.alpha));
            glClear(GL_COLOR_BUFFER_BIT);
        }
    });
}

// Guards the setters and draws: once endEncoding has run, a call is logged under the name in
// `what` and changes nothing.
bool RenderCommandEncoder::usable(const char* what) const {
    if (m_ended) {
        log::error(std::string("GPU: ") + what + " after endEncoding is ignored");
        return false;
    }
    return true;
}

void RenderCommandEncoder::setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& pipeline) {
    if (usable("setRenderPipelineState")) m_state.pipeline = pipeline;
}

void RenderCommandEncoder::setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                           int index) {
    // A later call for the same index replaces the binding, whether it held a buffer or bytes.
    // Vertex and fragment indices live in separate maps, so index 0 of one stage does not touch
    // index 0 of the other.
    if (usable("setVertexBuffer")) m_state.vertex[index] = bufferBinding(buffer, offset);
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length, int index) {
    if (usable("setVertexBytes")) m_state.vertex[index] = bytesBinding(bytes, length);
}

void RenderCommandEncoder::setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                             int index) {
    if (usable("setFragmentBuffer")) m_state.fragment[index] = bufferBinding(buffer, offset);
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, std::size_t length, int index) {
    if (usable("setFragmentBytes")) m_state.fragment[index] = bytesBinding(bytes, length);
}

void RenderCommandEncoder::setFragmentTexture(const std::shared_ptr<Texture>& texture, int index) {
    if (usable("setFragmentTexture")) m_state.textures[index] = texture;
}

void RenderCommandEncoder::setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index) {
    if (usable("setFragmentSamplerState")) m_state.samplers[index] = sampler;
}

void RenderCommandEncoder::setViewport(const Viewport& viewport) {
    if (usable("setViewport")) {
        m_state.viewport = viewport;
        // There is no call that clears this again: after the first setViewport, later draws of
        // this encoder use an explicit viewport.
        m_state.hasViewport = true;
    }
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) {
    // An empty or negative range is dropped without a message, unlike the missing pipeline below.
    if (!usable("drawPrimitives") || vertexCount <= 0 || vertexStart < 0) return;
    if (!m_state.pipeline) {
        log::error("GPU: draw without a render pipeline state is ignored");
        return;
    }
    // The pipeline was made for one attachment format, so a mismatch refuses the draw here, before
    // anything is recorded.
    if (m_state.pipeline->colorPixelFormat() != m_attachment.texture->pixelFormat()) {
        log::error("GPU: draw refused: the pipeline's pixel format differs from the pass's texture");
        return;
    }
    // Copying the whole state freezes the bindings for this draw: setters called afterwards affect
    // only later draws. The shared pointers in the copy keep the pipeline, buffers, textures and
    // samplers alive until the closure is destroyed.
    m_commandBuffer->record([state = m_state, target = m_attachment.texture, type, vertexStart, vertexCount] {
        execute(state, target, type, vertexStart, vertexCount);
    });
}

void RenderCommandEncoder::endEncoding() {
    m_ended = true;
}

// Static, so it needs nothing from the encoder, which may be gone by now. It relies on
// drawPrimitives having checked that the pipeline is set.
void RenderCommandEncoder::execute(const DrawState& s, const std::shared_ptr<Texture>& target,
                                   PrimitiveType type, int start, int count) {
    GlResources& gl = target->device()->gl();
    const RenderPipelineState& p = *s.pipeline;
    // Bound again for each draw, since other recorded work may have switched framebuffers since
    // the pass began.
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
    glUseProgram(p.program());
    applyBlending(p.descriptor().colorAttachments[0]);
    if (s.hasViewport) {
        // The casts cut fractions off rather than rounding: an origin of 10.7 becomes 10.
        glViewport(static_cast<GLint>(s.viewport.originX), static_cast<GLint>(s.viewport.originY),
                   static_cast<GLsizei>(s.viewport.width), static_cast<GLsizei>(s.viewport.height));
        glDepthRangef(static_cast<float>(s.viewport.znear), static_cast<float>(s.viewport.zfar));
    } else {
        glViewport(0, 0, target->width(), target->height());
    }

    glBindVertexArray(gl.vertexArray());
    for (const auto& attribute : p.attributes()) {
        const GLuint location = static_cast<GLuint>(attribute.location);
        // An attribute's location doubles as the vertex binding index, so location 1 reads what
        // was set at index 1. Vertex uniform blocks look in the same map, so an attribute and a
        // block with the same number share one binding.
        auto it = s.vertex.find(attribute.location);
        std::size_t length = 0;
        const std::uint8_t* data = it == s.vertex.end() ? nullptr : bindingData(it->second, length);
        if (!data || length == 0) {
            // Without data the array is switched off, as the vertex array object may still have it
            // enabled from an earlier draw. The shader then reads the constant (0, 0, 0, 1) for
            // every vertex.
            glDisableVertexAttribArray(location);
            glVertexAttrib4f(location, 0, 0, 0, 1);
            continue;
        }
        gl.streamBuffer(GL_ARRAY_BUFFER, data, length);
        glEnableVertexAttribArray(location);
        // The pointer call ties the attribute to the buffer bound to GL_ARRAY_BUFFER at that
        // moment, so it must follow the upload. Stride 0 means tightly packed floats: for a vec2,
        // vertices are 8 bytes apart and vertex 3 starts 24 bytes after the binding's offset.
        glVertexAttribPointer(location, attribute.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    auto bindBlocks = [&](const std::map<int, RenderPipelineState::Block>& blocks,
                          const std::map<int, Binding>& bound) {
        for (const auto& [index, block] : blocks) {
            auto it = bound.find(index);
            std::size_t length = 0;
            const std::uint8_t* data = it == bound.end() ? nullptr : bindingData(it->second, length);
            // Unlike an attribute, a block with no data is still given a buffer and bound; the
            // block's own size goes along because the data may be shorter or absent.
            const GLuint name = gl.streamBuffer(GL_UNIFORM_BUFFER, data, length, block.dataSize);
            // `index` finds the caller's binding, while glBinding is the slot in GL's table,
            // shared by both stages. The two differ for fragment blocks.
            glBindBufferBase(GL_UNIFORM_BUFFER, block.glBinding, name);
        }
    };
    bindBlocks(p.vertexBlocks(), s.vertex);
    bindBlocks(p.fragmentBlocks(), s.fragment);
    for (int unit : p.textureUnits()) {
        // glBindTexture acts on the active unit, so this must come first; glBindSampler names its
        // unit directly.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        auto t = s.textures.find(unit);
        // A unit with nothing set is bound to 0, so a texture from an earlier draw cannot show
        // through.
        glBindTexture(GL_TEXTURE_2D, t == s.textures.end() || !t->second ? 0 : t->second->glName());
        auto sampler = s.samplers.find(unit);
        glBindSampler(static_cast<GLuint>(unit), sampler == s.samplers.end() || !sampler->second
                                                     ? gl.defaultSampler()
                                                     : sampler->second->glName());
    }
    glDrawArrays(primitive(type), start, count);
}

// Here beside the draws it stands in for, whose blending it sets the same way.
bool RenderPipelineState::drawOnceAhead(const std::map<int, PixelFormat>& textureFormats, int sourceWidth,
                                        int sourceHeight) const {
    // Runs only for a device that is running ahead, with a linked program and a source of at least
    // 1 x 1; otherwise it returns false without touching GL.
    if (!m_device || !m_device->isRunningAhead() || !m_program || sourceWidth < 1 || sourceHeight < 1)
        return false;
    // Objects of the work's own context, let go before it returns: framebuffers and vertex
    // arrays are not shared with the device's context.
    constexpr int kSide = 3;
    const bool bgra = m_device->gl().bgraTextures;
    std::vector<GLuint> textures;
    // Leaves the new texture bound to the active unit and notes its name for deletion at the end.
    auto texture = [&](PixelFormat format, int width, int height) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        allocateTextureStorage(format, format == PixelFormat::BGRA8Unorm && bgra, width, height);
        // GL's default minifying filter reads mipmaps; linear filtering needs only the base level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        textures.push_back(name);
        return name;
    };
    GLuint framebuffer = 0, vertexArray = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture(colorPixelFormat(), kSide, kSide), 0);
    // An incomplete framebuffer skips the draw, yet the clean-up below still runs for what was
    // made.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<GLuint> buffers;
    if (complete) {
        glUseProgram(m_program.get());
        applyBlending(m_descriptor.colorAttachments[0]);
        glViewport(0, 0, kSide, kSide);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        // Leaves the zero-filled buffer bound to its target, which the attribute pointer call
        // below depends on.
        auto buffer = [&](GLenum target, std::size_t length) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            glBindBuffer(target, name);
            const std::vector<std::uint8_t> zeros(length, 0);
            glBufferData(target, static_cast<GLsizeiptr>(length), zeros.data(), GL_STATIC_DRAW);
            buffers.push_back(name);
            return name;
        };
        for (const auto& attribute : m_attributes) {
            // Room for four vertices of four floats, 64 bytes, which covers the widest attribute
            // allowed (vec4) for the four vertices drawn.
            buffer(GL_ARRAY_BUFFER, 4 * 4 * sizeof(float));
            const auto location = static_cast<GLuint>(attribute.location);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, attribute.components, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        // The floor of 16 bytes means a buffer is never created empty, even if a block reports
        // size 0.
        for (const auto* blocks : {&m_vertexBlocks, &m_fragmentBlocks})
            for (const auto& [index, block] : *blocks)
                glBindBufferBase(GL_UNIFORM_BUFFER, block.glBinding,
                                 buffer(GL_UNIFORM_BUFFER, std::max<std::size_t>(block.dataSize, 16)));
        for (int unit : m_textureUnits) {
            const auto format = textureFormats.find(unit);
            // Must precede the call to `texture`, which binds its new texture to whichever unit is
            // active.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            // A unit for which the caller names no format gets BGRA8Unorm.
            glBindTexture(GL_TEXTURE_2D,
                          texture(format == textureFormats.end() ? PixelFormat::BGRA8Unorm : format->second,
                                  sourceWidth, sourceHeight));
            glBindSampler(static_cast<GLuint>(unit), m_device->gl().defaultSampler());
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Puts the units, vertex array, program and blending back to neutral, so that later work
        // in this context does not inherit them. The samplers belong to the device and are only
        // unbound, not deleted.
        for (int unit : m_textureUnits) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindSampler(static_cast<GLuint>(unit), 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // Still 0 when the framebuffer was incomplete, as the vertex array is made only inside that
    // branch.
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    // True means that the framebuffer was complete and the draw was issued; GL errors are not
    // consulted.
    return complete;
}

} // namespace platform::gpu
